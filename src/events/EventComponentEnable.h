#pragma once
// Switches one component of a synchronised object on or off. The first state received for each target
// is kept, so a round restart can switch every touched component back.

#include <cstdint>
#include <map>
#include <utility>

#include "events/EventTargets.h"

namespace VantrelSync {

class EventComponentEnable : public EventToComponent {
 public:
  static constexpr int32_t PoolCapacity = 512;

  // (object id, component index) -> the first enable event executed for that target. Ordered by target
  // so a reset replays the records in the same order on every run. Defined in the source file, where
  // the class is complete.
  using Target = std::pair<int16_t, uint8_t>;
  static std::map<Target, EventComponentEnable> defaultValues;

  // The enabled state to apply.
  bool value = false;

  EventComponentEnable() : EventComponentEnable(EventType::ComponentEnable) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // false while the object or the component index is not there yet.
  bool Execute() override;

  // Replays every recorded first state.
  static void ResetAllToInitialState();

  static void ResetStatics();

 protected:
  explicit EventComponentEnable(EventType eventType) : EventToComponent(eventType) {}
};

}  // namespace VantrelSync
