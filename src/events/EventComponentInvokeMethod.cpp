#include "events/EventComponentInvokeMethod.h"

namespace VantrelSync {

int32_t EventComponentInvokeMethod::GetDataSize() const { return EventToComponent::GetDataSize() + 4; }

void EventComponentInvokeMethod::Receive(PacketReader& reader) {
  EventToComponent::Receive(reader);
  method_hash = reader.ReadInt();
}

void EventComponentInvokeMethod::Send(PacketWriter& writer) const {
  EventToComponent::Send(writer);
  writer.WriteInt(method_hash);
}

}  // namespace VantrelSync
