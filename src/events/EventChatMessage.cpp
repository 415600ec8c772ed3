/*
 * Carries one chat string after the base event's data. Executing it logs the line, hands it to the
 * chat box and reports success, so it is not tried again.
 */
#include "events/EventChatMessage.h"

#include "platform/services/Debug.h"
#include "presentation/hud/HUDUI.h"

namespace VantrelSync {

int32_t EventChatMessage::GetDataSize() const { return SceneEvent::GetDataSize() + StringByteCount(message); }

void EventChatMessage::Receive(PacketReader& reader) { message = ReceiveString(reader); }

void EventChatMessage::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  SendString(writer, message);
}

bool EventChatMessage::Execute() {
  engine::Debug::Log("EventChatMessage: " + message);
  HUDUI::AddChatMessage(message);
  return true;
}

}  // namespace VantrelSync
