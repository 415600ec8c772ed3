#pragma once
// Why a connection ended: the first byte of the disconnect event, with the names the client prints.

#include <cstdint>
#include <string_view>

namespace engine::transport {

enum class DisconnectReason : uint8_t {
  Default = 0,                // no reason given (a local Disconnect)
  Timeout = 1,                // nothing heard for the disconnect time-out
  MaxConnectionAttempts = 2,  // every connect attempt went unanswered or was refused
  ClosedByRemote = 3,         // the peer said goodbye or closed its end
  AuthenticationFailure = 6,  // certificate chain or server name check failed
  ProtocolError = 7,          // broken reassembly, violated reliable window, malformed stream
  HostNotFound = 9,           // the address could not be used at all
};

// "Default", "Timeout", "MaxConnectionAttempts", ... ; "Unknown" for other codes.
std::string_view DisconnectReasonName(uint8_t code);

}  // namespace engine::transport
