#pragma once
// The world's bounds. They quantise sound positions and the camera position the client sends, so a
// received record takes effect as soon as it is read, before it is executed.

#include <cstdint>

#include "events/SceneEvent.h"
#include "platform/math/Vector3.h"

namespace VantrelSync {

class EventWorldSize : public SceneEvent {
 public:
  // Zero until the first record arrives; then the last received bounds for the process's lifetime.
  static inline engine::Vector3 worldMin;
  static inline engine::Vector3 worldMax;

  EventWorldSize() : SceneEvent(EventType::WorldSize) {}

  int32_t GetDataSize() const override;
  // Stores the bounds straight into worldMin and worldMax; a record cut short changes neither.
  void Receive(PacketReader& reader) override;
  // Writes the current worldMin and worldMax.
  void Send(PacketWriter& writer) const override;
  // Reports the bounds on the console; they took effect when the record was read.
  bool Execute() override;

  static void ResetStatics();
};

}  // namespace VantrelSync
