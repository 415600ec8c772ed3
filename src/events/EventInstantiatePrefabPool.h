#pragma once
// Creates a numbered pool of objects from one template: prefab_0 .. prefab_(count-1) in a container
// named prefab + "s".

#include <cstdint>

#include "events/InstantiatePrefabCommon.h"

namespace VantrelSync {

class EventInstantiatePrefabPool : public InstantiatePrefabCommon {
 public:
  // Number of objects to create.
  uint16_t count = 0;

  EventInstantiatePrefabPool() : InstantiatePrefabCommon(EventType::InstantiatePrefabPool) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Creates the container and its members; count 0 still creates prefab_0. Failures are logged and the
  // event is consumed.
  bool Execute() override;
};

}  // namespace VantrelSync
