#pragma once
// Calls a public method without arguments on one component of a synchronised object.

#include <cstdint>

#include "events/EventTargets.h"

namespace VantrelSync {

class EventComponentInvokeMethod : public EventToComponent {
 public:
  static constexpr int32_t PoolCapacity = 1024;

  // NameHash of the method's name.
  int32_t method_hash = 0;

  EventComponentInvokeMethod() : EventComponentInvokeMethod(EventType::ComponentInvokeMethod) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;

 protected:
  explicit EventComponentInvokeMethod(EventType eventType) : EventToComponent(eventType) {}
};

}  // namespace VantrelSync
