#pragma once
// Where the handshake with the server stands. The values travel on the wire as the stage byte; 7 and
// above are the server's refusals and disconnects, after which the handshake never continues.

#include <cstdint>
#include <string>

enum class HandshakeStage : int32_t {
  MovingObjectList = 0,
  StationaryObjectList = 1,
  PersistentEvents = 2,
  Avatar = 3,
  LastAnimations = 4,
  Nicknames = 5,
  Completed = 6,
  ConnectionRefused_BadHeader = 7,
  ServerDisconnected = 8,
  ServerDisconnected_VersionMismatch = 9,
  ServerDisconnected_ServerFull = 10,
  ServerDisconnected_ShuttingDown = 11,
  ServerDisconnected_Kicked = 12,
};

// The enumerator's name; a value without one prints as its decimal number.
std::string HandshakeStageName(HandshakeStage stage);
