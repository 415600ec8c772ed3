#include "events/EventClientStateSetProperty.h"

namespace VantrelSync {

int32_t EventClientStateSetProperty::GetDataSize() const {
  return SceneEvent::GetDataSize() + 4 + StringByteCount(value);
}

void EventClientStateSetProperty::Receive(PacketReader& reader) {
  property_hash = reader.ReadInt();
  value = ReceiveString(reader);
}

void EventClientStateSetProperty::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  writer.WriteInt(property_hash);
  SendString(writer, value);
}

}  // namespace VantrelSync
