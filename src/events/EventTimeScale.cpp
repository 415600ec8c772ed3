#include "events/EventTimeScale.h"

namespace VantrelSync {

int32_t EventTimeScale::GetDataSize() const { return SceneEvent::GetDataSize() + 4; }

void EventTimeScale::Receive(PacketReader& reader) { timeScale = reader.ReadFloat(); }

void EventTimeScale::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  writer.WriteFloat(timeScale);
}

}  // namespace VantrelSync
