#pragma once
// The connection state as the rest of the client sees it.

#include <cstdint>

enum class NetworkClientState : int32_t {
  Disconnected = 0,     // no driver, no connection, or the transport reports it closed
  TryingToConnect = 1,  // the transport reports connecting or disconnecting
  Connected = 2,
  TryingToDisconnect = 3,  // kept for the numbering; never reported
};
