#pragma once
// Plays an animation state of a synchronised object's animator.

#include <cstdint>

#include "events/EventTargets.h"

namespace VantrelSync {

class EventAnim : public EventToGameObject {
 public:
  // Animation id of the object's synchronised animator; 255 is no animation.
  uint8_t anim_id = 0;

  EventAnim() : EventToGameObject(EventType::Anim) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  bool Execute() override;
};

}  // namespace VantrelSync
