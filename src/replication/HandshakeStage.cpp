/*
 * Turns a handshake stage into text by indexing a name table with its numeric value; 6 gives
 * "Completed", while 13 or -1 comes back as digits.
 */
#include "replication/HandshakeStage.h"

#include <array>
#include <string_view>

namespace {
// Position equals enumerator value, so a new stage must be added here in enum order.
constexpr std::array<std::string_view, 13> kStageNames = {
    "MovingObjectList",
    "StationaryObjectList",
    "PersistentEvents",
    "Avatar",
    "LastAnimations",
    "Nicknames",
    "Completed",
    "ConnectionRefused_BadHeader",
    "ServerDisconnected",
    "ServerDisconnected_VersionMismatch",
    "ServerDisconnected_ServerFull",
    "ServerDisconnected_ShuttingDown",
    "ServerDisconnected_Kicked",
};
}  // namespace

std::string HandshakeStageName(HandshakeStage stage) {
  const auto value = static_cast<int32_t>(stage);
  if (value >= 0 && static_cast<size_t>(value) < kStageNames.size()) {
    return std::string(kStageNames[static_cast<size_t>(value)]);
  }
  return std::to_string(value);
}
