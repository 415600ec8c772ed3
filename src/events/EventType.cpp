/*
 * Turns a type code into readable text for any byte value, using a name table first and the
 * decimal number as the fallback.
 */
#include "events/EventType.h"

#include <array>
#include <string_view>

namespace VantrelSync {

namespace {

// The code is the index, so the order must follow the EventType values: 7 gives "SoundStop", while
// 24 lies past the end and gives "24".
constexpr std::array<std::string_view, 24> Names = {
    "LoadScene",
    "InstantiatePrefabPool",
    "InstantiatePrefab",
    "ResyncTime",
    "Avatar",
    "Anim",
    "Sound",
    "SoundStop",
    "Material",
    "ComponentSetProperty",
    "ComponentSetPropertyProperty",
    "ComponentInvokeMethod",
    "ComponentInvokeMethodWithArgs",
    "ClientUIAction",
    "ClientStateSetProperty",
    "ChatMessage",
    "PlayerState",
    "Nickname",
    "ResetFrameCount",
    "WorldSize",
    "ComponentEnable",
    "ComponentEnableWithPosition",
    "TimeScale",
    "CoreEventsCount",
};

}  // namespace

std::string EventTypeName(uint8_t code) {
  if (code < Names.size()) return std::string(Names[code]);
  return std::to_string(code);
}

}  // namespace VantrelSync
