#pragma once
// Asks the client to resynchronise its clock with the server's.

#include <cstdint>

#include "events/SceneEvent.h"

namespace VantrelSync {

class EventResyncTime : public SceneEvent {
 public:
  uint8_t delay_ms = 0;

  EventResyncTime() : SceneEvent(EventType::ResyncTime) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // The receiver resynchronises, delayed by delay_ms when it is not 0.
  bool Execute() override;
};

}  // namespace VantrelSync
