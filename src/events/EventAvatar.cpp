#include "events/EventAvatar.h"

#include "replication/Mathq.h"

namespace VantrelSync {

int32_t EventAvatar::GetDataSize() const { return SceneEvent::GetDataSize() + 2 + 2 + 8 + 3 * 4 + 3 * 4 + 1; }

void EventAvatar::Receive(PacketReader& reader) {
  avatarID = reader.ReadShort();
  clientID = reader.ReadShort();
  const uint64_t low = reader.ReadUInt();
  const uint64_t high = reader.ReadUInt();
  playerID = high << 32 | low;
  pos.x = reader.ReadFloat();
  pos.y = reader.ReadFloat();
  pos.z = reader.ReadFloat();
  rot.x = reader.ReadFloat();
  rot.y = reader.ReadFloat();
  rot.z = reader.ReadFloat();
  rot.w = Mathq::GetWFromXYZ(rot);
  clientUIMode = reader.ReadByte();
}

void EventAvatar::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  writer.WriteShort(avatarID);
  writer.WriteShort(clientID);
  writer.WriteUInt(static_cast<uint32_t>(playerID));
  writer.WriteUInt(static_cast<uint32_t>(playerID >> 32));
  writer.WriteFloat(pos.x);
  writer.WriteFloat(pos.y);
  writer.WriteFloat(pos.z);
  const float sign = rot.w < 0.0f ? -1.0f : 1.0f;
  writer.WriteFloat(rot.x * sign);
  writer.WriteFloat(rot.y * sign);
  writer.WriteFloat(rot.z * sign);
  writer.WriteByte(clientUIMode);
}

}  // namespace VantrelSync
