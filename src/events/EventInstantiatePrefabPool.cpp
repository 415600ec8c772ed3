#include "events/EventInstantiatePrefabPool.h"

namespace VantrelSync {

int32_t EventInstantiatePrefabPool::GetDataSize() const { return InstantiatePrefabCommon::GetDataSize() + 2; }

void EventInstantiatePrefabPool::Receive(PacketReader& reader) {
  InstantiatePrefabCommon::Receive(reader);
  count = reader.ReadUShort();
}

void EventInstantiatePrefabPool::Send(PacketWriter& writer) const {
  InstantiatePrefabCommon::Send(writer);
  writer.WriteUShort(count);
}

}  // namespace VantrelSync
