#pragma once
// Calls a public method without arguments on one component of a synchronised object.

#include <cstddef>
#include <cstdint>

#include "events/EventTargets.h"

namespace engine {
class Component;
}  // namespace engine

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
  // Never asks for a retry: a missing target or method is reported and the event dropped.
  bool Execute() override;

  // The first public method of the target component whose name hash is method_hash and that takes
  // `argumentCount` parameters, and that component; null (after console lines saying why) otherwise.
  const engine::MethodInfo* GetMethod(size_t argumentCount, engine::Component*& component) const;

 protected:
  explicit EventComponentInvokeMethod(EventType eventType) : EventToComponent(eventType) {}
};

}  // namespace VantrelSync
