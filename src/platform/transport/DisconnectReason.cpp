/*
 * Turns a raw reason byte into printable text by matching it against the enum, keeping no state.
 */
#include "platform/transport/DisconnectReason.h"

namespace engine::transport {

std::string_view DisconnectReasonName(uint8_t code) {
  switch (static_cast<DisconnectReason>(code)) {
    case DisconnectReason::Default: return "Default";
    case DisconnectReason::Timeout: return "Timeout";
    case DisconnectReason::MaxConnectionAttempts: return "MaxConnectionAttempts";
    case DisconnectReason::ClosedByRemote: return "ClosedByRemote";
    case DisconnectReason::AuthenticationFailure: return "AuthenticationFailure";
    case DisconnectReason::ProtocolError: return "ProtocolError";
    case DisconnectReason::HostNotFound: return "HostNotFound";
  }
  // The enum has gaps, so a byte such as 4, 5 or 8 matches no case and lands here.
  return "Unknown";
}

}  // namespace engine::transport
