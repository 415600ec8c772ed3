/*
 * Declares an event whose record is the base record plus one float, kept in the object between
 * Receive and Execute.
 */
#pragma once
// Changes the game's time scale.

#include <cstdint>

#include "events/SceneEvent.h"

namespace VantrelSync {

class EventTimeScale : public SceneEvent {
 public:
  float timeScale = 0.0f;

  EventTimeScale() : SceneEvent(EventType::TimeScale) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  bool Execute() override;
};

}  // namespace VantrelSync
