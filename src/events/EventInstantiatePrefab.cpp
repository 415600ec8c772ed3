#include "events/EventInstantiatePrefab.h"

namespace VantrelSync {

int32_t EventInstantiatePrefab::GetDataSize() const {
  return InstantiatePrefabCommon::GetDataSize() + StringByteCount(name);
}

void EventInstantiatePrefab::Receive(PacketReader& reader) {
  InstantiatePrefabCommon::Receive(reader);
  name = ReceiveString(reader);
}

void EventInstantiatePrefab::Send(PacketWriter& writer) const {
  InstantiatePrefabCommon::Send(writer);
  SendString(writer, name);
}

}  // namespace VantrelSync
