#include "events/EventComponentEnable.h"

namespace VantrelSync {

namespace {

// Any nonzero byte reads as true; true goes out as 255.
constexpr uint8_t TrueByte = 255;

}  // namespace

int32_t EventComponentEnable::GetDataSize() const { return EventToComponent::GetDataSize() + 1; }

void EventComponentEnable::Receive(PacketReader& reader) {
  EventToComponent::Receive(reader);
  value = reader.ReadByte() != 0;
}

void EventComponentEnable::Send(PacketWriter& writer) const {
  EventToComponent::Send(writer);
  writer.WriteByte(value ? TrueByte : 0);
}

}  // namespace VantrelSync
