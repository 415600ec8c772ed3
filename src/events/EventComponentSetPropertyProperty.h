#pragma once
// Sets a property of the value held in a property of one component (for example a field of a
// component's settings object).

#include <cstdint>

#include "events/EventComponentSetProperty.h"

namespace VantrelSync {

class EventComponentSetPropertyProperty : public EventComponentSetProperty {
 public:
  static constexpr int32_t PoolCapacity = 2048;

  // NameHash of a property of the first property's type.
  int32_t property2_hash = 0;

  EventComponentSetPropertyProperty() : EventComponentSetProperty(EventType::ComponentSetPropertyProperty) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
};

}  // namespace VantrelSync
