#pragma once
// Results of the driver's send calls; negative values are failures. The names are what the client
// prints after "BeginSend error code " and "EndSend error code ".

#include <string_view>

namespace engine::transport {

enum class StatusCode : int {
  Success = 0,
  NetworkIdMismatch = -1,         // the connection handle is not (or no longer) one of this driver's
  NetworkStateMismatch = -3,      // the connection is not connected
  NetworkPacketOverflow = -4,     // the message is larger than the pipeline can carry
  NetworkSendQueueFull = -5,      // the send queue or the reliable window is full; the message is lost
  NetworkSendHandleInvalid = -7,  // EndSend without a matching BeginSend
  NetworkSocketError = -9,        // the interface refused the data
  NetworkArgumentMismatch = -10,  // unknown pipeline
};

std::string_view StatusCodeName(int code);

}  // namespace engine::transport
