/*
 * Sends and plays a sound tied to a synchronised object. The record adds a clip id, one byte for
 * volume and loop, and a position packed against the bounds in EventWorldSize. Sender and receiver
 * need the same worldMin and worldMax when they pack and unpack, or the position comes out shifted
 * or scaled.
 */
#include "events/EventSound.h"

#include <string>

#include "events/AudioReferenceManager.h"
#include "events/EventWorldSize.h"
#include "platform/components/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/math/MathFormat.h"
#include "replication/BitPacker.h"
#include "replication/SceneState.h"

namespace VantrelSync {

// Masks off the loop bit and doubles the 7-bit step: 63 gives 126/255, about 0.49, and so does
// 191, which is 63 with the loop bit. Step 127 gives 254/255, just below full volume.
float EventSound::volume() const { return static_cast<float>((volume_loop & 127) * 2) / 255.0f; }

// 2 bytes for the clip id, 1 for volume and loop, and 2 for each axis of the position.
int32_t EventSound::GetDataSize() const { return EventToGameObject::GetDataSize() + 2 + 1 + 3 * 2; }

void EventSound::Receive(PacketReader& reader) {
  EventToGameObject::Receive(reader);
  clip_id = reader.ReadShort();
  volume_loop = reader.ReadByte();
  const engine::Vector3& min = EventWorldSize::worldMin;
  const engine::Vector3& max = EventWorldSize::worldMax;
  pos.x = BitPacker::Unpack16(reader.ReadUShort(), min.x, max.x);
  pos.y = BitPacker::Unpack16(reader.ReadUShort(), min.y, max.y);
  pos.z = BitPacker::Unpack16(reader.ReadUShort(), min.z, max.z);
}

void EventSound::Send(PacketWriter& writer) const {
  EventToGameObject::Send(writer);
  writer.WriteShort(clip_id);
  writer.WriteByte(volume_loop);
  const engine::Vector3& min = EventWorldSize::worldMin;
  const engine::Vector3& max = EventWorldSize::worldMax;
  writer.WriteUShort(BitPacker::Pack16(pos.x, min.x, max.x));
  writer.WriteUShort(BitPacker::Pack16(pos.y, min.y, max.y));
  writer.WriteUShort(BitPacker::Pack16(pos.z, min.z, max.z));
}

namespace {
std::string ClipName(const engine::AudioClip* clip) { return clip ? clip->name() : "null"; }
}  // namespace

bool EventSound::Execute() {
  engine::GameObject* object = SceneState::GetGameObject(obj_id);
  // Retried later, even though pos alone would be enough to play the clip.
  if (!object) return false;
  auto* source = object->GetComponent<engine::AudioSource>();
  if (source && object->activeInHierarchy()) {
    if (clip_id != NoClip) source->SetClip(AudioReferenceManager::GetAudioClip(clip_id));
    source->SetVolume(volume());
    source->SetLoop(loop());
    source->Play();
    if (logSounds) ConsoleMessage("Playing sound " + ClipName(source->clip()) + " on " + object->name());
  } else if (clip_id != NoClip) {
    // Reached when the source is missing or the object is inactive. With NoClip there is no source
    // clip to fall back on, so nothing plays and the event is still consumed.
    engine::AudioClip* clip = AudioReferenceManager::GetAudioClip(clip_id);
    engine::AudioSource::PlayClipAtPoint(clip, pos, volume());
    if (logSounds) ConsoleMessage("Playing sound " + ClipName(clip) + " at " + engine::ToString(pos));
  }
  return true;
}

}  // namespace VantrelSync
