/*
 * Carries a single float after the type byte. Receive only stores it; the scale changes when
 * Execute passes it on to SceneStateClient.
 */
#include "events/EventTimeScale.h"

#include "replication/SceneStateClient.h"

namespace VantrelSync {

int32_t EventTimeScale::GetDataSize() const { return SceneEvent::GetDataSize() + 4; }

void EventTimeScale::Receive(PacketReader& reader) { timeScale = reader.ReadFloat(); }

void EventTimeScale::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  writer.WriteFloat(timeScale);
}

bool EventTimeScale::Execute() {
  SceneStateClient::SetTimeScale(timeScale);
  return true;
}

}  // namespace VantrelSync
