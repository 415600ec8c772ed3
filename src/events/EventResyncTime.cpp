/*
 * Carries a one-byte delay, so at most 255, and starts the clock resynchronisation with it on a
 * client. Elsewhere Execute consumes the event without effect.
 */
#include "events/EventResyncTime.h"

#include "replication/SceneStateClient.h"

namespace VantrelSync {

int32_t EventResyncTime::GetDataSize() const { return SceneEvent::GetDataSize() + 1; }

void EventResyncTime::Receive(PacketReader& reader) { delay_ms = reader.ReadByte(); }

void EventResyncTime::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  writer.WriteByte(delay_ms);
}

bool EventResyncTime::Execute() {
  if (SceneState::isClient()) SceneStateClient::ResyncTime(true, delay_ms);
  return true;
}

}  // namespace VantrelSync
