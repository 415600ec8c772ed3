#pragma once
// Moves a synchronised object to a world position, then switches one of its components on or off.

#include <cstdint>

#include "events/EventComponentEnable.h"
#include "platform/math/Vector3.h"

namespace VantrelSync {

class EventComponentEnableWithPosition : public EventComponentEnable {
 public:
  static constexpr int32_t PoolCapacity = 512;

  // World position, sent as three full floats.
  engine::Vector3 pos;

  EventComponentEnableWithPosition() : EventComponentEnable(EventType::ComponentEnableWithPosition) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Places the object, then enables as a plain enable event (whose first-state record has no position).
  bool Execute() override;
};

}  // namespace VantrelSync
