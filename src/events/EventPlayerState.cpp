/*
 * Carries one state byte behind the base record; Receive stores it as it comes and Execute leaves
 * it alone.
 */
#include "events/EventPlayerState.h"

namespace VantrelSync {

int32_t EventPlayerState::GetDataSize() const { return SceneEvent::GetDataSize() + 1; }

void EventPlayerState::Receive(PacketReader& reader) { state = reader.ReadByte(); }

void EventPlayerState::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  writer.WriteByte(state);
}

bool EventPlayerState::Execute() { return true; }

}  // namespace VantrelSync
