#include "events/InstantiatePrefabCommon.h"

namespace VantrelSync {

int32_t InstantiatePrefabCommon::GetDataSize() const { return SceneEvent::GetDataSize() + StringByteCount(prefab); }

void InstantiatePrefabCommon::Receive(PacketReader& reader) { prefab = ReceiveString(reader); }

void InstantiatePrefabCommon::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  SendString(writer, prefab);
}

}  // namespace VantrelSync
