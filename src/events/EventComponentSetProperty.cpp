#include "events/EventComponentSetProperty.h"

namespace VantrelSync {

int32_t EventComponentSetProperty::GetDataSize() const {
  return EventToComponent::GetDataSize() + 4 + StringByteCount(value);
}

void EventComponentSetProperty::Receive(PacketReader& reader) {
  EventToComponent::Receive(reader);
  property_hash = reader.ReadInt();
  value = ReceiveString(reader);
}

void EventComponentSetProperty::Send(PacketWriter& writer) const {
  EventToComponent::Send(writer);
  writer.WriteInt(property_hash);
  SendString(writer, value);
}

void EventComponentSetProperty::ResetStatics() { mapNicknames.clear(); }

}  // namespace VantrelSync
