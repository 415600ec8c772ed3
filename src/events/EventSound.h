#pragma once
// Plays a sound on a synchronised object's audio source, or once at a world point when the object
// cannot play it. The position travels as three 16-bit codes over the world bounds (EventWorldSize), so
// it arrives only as precise as one 65535th of each axis' extent.

#include <cstdint>

#include "events/EventTargets.h"
#include "platform/math/Vector3.h"

namespace VantrelSync {

class EventSound : public EventToGameObject {
 public:
  static constexpr int32_t PoolCapacity = 512;
  // The clip id that keeps the source's current clip.
  static constexpr int16_t NoClip = -1;

  // Clip id in the audio clip list; -1 keeps the source's current clip.
  int16_t clip_id = 0;
  // Bit 7 loops, bits 0..6 are the volume step; a new event plays at step 63 (126/255) without loop.
  uint8_t volume_loop = 63;
  // Where to play when the object cannot.
  engine::Vector3 pos;

  EventSound() : EventToGameObject(EventType::Sound) {}

  // Step 0..127 as 0..254/255.
  float volume() const;
  bool loop() const { return volume_loop >= 128; }

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // An active object with an audio source plays on it; otherwise the clip plays once at pos.
  bool Execute() override;
};

}  // namespace VantrelSync
