#include "events/EventComponentSetPropertyProperty.h"

namespace VantrelSync {

int32_t EventComponentSetPropertyProperty::GetDataSize() const { return EventComponentSetProperty::GetDataSize() + 4; }

void EventComponentSetPropertyProperty::Receive(PacketReader& reader) {
  EventComponentSetProperty::Receive(reader);
  property2_hash = reader.ReadInt();
}

void EventComponentSetPropertyProperty::Send(PacketWriter& writer) const {
  EventComponentSetProperty::Send(writer);
  writer.WriteInt(property2_hash);
}

}  // namespace VantrelSync
