/*
 * Carries the action text after the base event's data. Executing it changes nothing and counts as
 * done.
 */
#include "events/EventClientUIAction.h"

namespace VantrelSync {

int32_t EventClientUIAction::GetDataSize() const { return SceneEvent::GetDataSize() + StringByteCount(action); }

void EventClientUIAction::Receive(PacketReader& reader) { action = ReceiveString(reader); }

void EventClientUIAction::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  SendString(writer, action);
}

bool EventClientUIAction::Execute() { return true; }

}  // namespace VantrelSync
