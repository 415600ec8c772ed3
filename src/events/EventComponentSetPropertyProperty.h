#pragma once
// Sets a property of the object held in a property of one component (for example a field of a
// component's settings object). Nothing is recorded for a round restart.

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
  // Never asks for a retry.
  bool Execute() override;

  // The first property P of the target component named by property_hash whose declared type has a
  // property Q named by property2_hash; P, with the component and Q, or null after console lines.
  const engine::PropertyInfo* GetPropertyProperty(engine::Component*& component,
                                                  const engine::PropertyInfo*& second) const;
};

}  // namespace VantrelSync
