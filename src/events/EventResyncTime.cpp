#include "events/EventResyncTime.h"

namespace VantrelSync {

int32_t EventResyncTime::GetDataSize() const { return SceneEvent::GetDataSize() + 1; }

void EventResyncTime::Receive(PacketReader& reader) { delay_ms = reader.ReadByte(); }

void EventResyncTime::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  writer.WriteByte(delay_ms);
}

}  // namespace VantrelSync
