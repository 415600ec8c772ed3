#include "events/EventMaterial.h"

namespace VantrelSync {

int32_t EventMaterial::GetDataSize() const { return EventToGameObject::GetDataSize() + 1; }

void EventMaterial::Receive(PacketReader& reader) {
  EventToGameObject::Receive(reader);
  material_id = reader.ReadByte();
}

void EventMaterial::Send(PacketWriter& writer) const {
  EventToGameObject::Send(writer);
  writer.WriteByte(material_id);
}

}  // namespace VantrelSync
