#pragma once
// Gives a synchronised object's mesh renderer a material from the material list.

#include <cstdint>

#include "events/EventTargets.h"

namespace VantrelSync {

class EventMaterial : public EventToGameObject {
 public:
  static constexpr int32_t PoolCapacity = 512;

  // Material id in the material list; 255 is none.
  uint8_t material_id = 0;

  EventMaterial() : EventToGameObject(EventType::Material) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  bool Execute() override;
};

}  // namespace VantrelSync
