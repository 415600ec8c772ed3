/*
 * Maps a status number to its printable name.
 */
#include "platform/transport/StatusCode.h"

namespace engine::transport {

std::string_view StatusCodeName(int code) {
  // The enum has int as its underlying type, so casting any code is well defined; one without an
  // enumerator, such as -2, matches no case and yields "Unknown".
  switch (static_cast<StatusCode>(code)) {
    case StatusCode::Success: return "Success";
    case StatusCode::NetworkIdMismatch: return "NetworkIdMismatch";
    case StatusCode::NetworkStateMismatch: return "NetworkStateMismatch";
    case StatusCode::NetworkPacketOverflow: return "NetworkPacketOverflow";
    case StatusCode::NetworkSendQueueFull: return "NetworkSendQueueFull";
    case StatusCode::NetworkSendHandleInvalid: return "NetworkSendHandleInvalid";
    case StatusCode::NetworkSocketError: return "NetworkSocketError";
    case StatusCode::NetworkArgumentMismatch: return "NetworkArgumentMismatch";
  }
  return "Unknown";
}

}  // namespace engine::transport
