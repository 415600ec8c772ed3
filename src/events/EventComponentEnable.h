#pragma once
// Switches one component of a synchronised object on or off.

#include <cstdint>

#include "events/EventTargets.h"

namespace VantrelSync {

class EventComponentEnable : public EventToComponent {
 public:
  static constexpr int32_t PoolCapacity = 512;

  // The enabled state to apply.
  bool value = false;

  EventComponentEnable() : EventComponentEnable(EventType::ComponentEnable) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;

 protected:
  explicit EventComponentEnable(EventType eventType) : EventToComponent(eventType) {}
};

}  // namespace VantrelSync
