#pragma once
// Stops the audio source of a synchronised object. The record is just the object id.

#include <cstdint>

#include "events/EventTargets.h"

namespace VantrelSync {

class EventSoundStop : public EventToGameObject {
 public:
  static constexpr int32_t PoolCapacity = 512;

  EventSoundStop() : EventToGameObject(EventType::SoundStop) {}

  bool Execute() override;
};

}  // namespace VantrelSync
