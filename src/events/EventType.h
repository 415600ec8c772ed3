#pragma once
// The one-byte type code that opens every replicated event record. SceneEvent names it
// SceneEvent::EventType.

#include <cstdint>
#include <string>

namespace VantrelSync {

enum class EventType : uint8_t {
  LoadScene = 0,
  InstantiatePrefabPool = 1,
  InstantiatePrefab = 2,
  ResyncTime = 3,
  Avatar = 4,
  Anim = 5,
  Sound = 6,
  SoundStop = 7,
  Material = 8,
  ComponentSetProperty = 9,
  ComponentSetPropertyProperty = 10,
  ComponentInvokeMethod = 11,
  ComponentInvokeMethodWithArgs = 12,
  ClientUIAction = 13,
  ClientStateSetProperty = 14,
  ChatMessage = 15,
  PlayerState = 16,
  Nickname = 17,
  ResetFrameCount = 18,
  WorldSize = 19,
  ComponentEnable = 20,
  ComponentEnableWithPosition = 21,
  TimeScale = 22,
  // Counts the codes above; no event has it.
  CoreEventsCount = 23,
};

// The enumerator's name (CoreEventsCount included); a code without one prints as its decimal number.
std::string EventTypeName(uint8_t code);
inline std::string EventTypeName(EventType type) { return EventTypeName(static_cast<uint8_t>(type)); }

}  // namespace VantrelSync
