#pragma once
// Tells the server whether the player is at the controls or away.

#include <cstdint>

#include "events/SceneEvent.h"

namespace VantrelSync {

class EventPlayerState : public SceneEvent {
 public:
  // A PlayerState value.
  uint8_t state = 0;

  EventPlayerState() : SceneEvent(EventType::PlayerState) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Meant for the server: nothing to apply on the client.
  bool Execute() override;
};

}  // namespace VantrelSync
