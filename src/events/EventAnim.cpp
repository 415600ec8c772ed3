#include "events/EventAnim.h"

namespace VantrelSync {

int32_t EventAnim::GetDataSize() const { return EventToGameObject::GetDataSize() + 1; }

void EventAnim::Receive(PacketReader& reader) {
  EventToGameObject::Receive(reader);
  anim_id = reader.ReadByte();
}

void EventAnim::Send(PacketWriter& writer) const {
  EventToGameObject::Send(writer);
  writer.WriteByte(anim_id);
}

}  // namespace VantrelSync
