#include "events/EventSound.h"

#include "events/EventWorldSize.h"
#include "replication/BitPacker.h"

namespace VantrelSync {

float EventSound::volume() const { return static_cast<float>((volume_loop & 127) * 2) / 255.0f; }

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

}  // namespace VantrelSync
