#include "events/EventChatMessage.h"

namespace VantrelSync {

int32_t EventChatMessage::GetDataSize() const { return SceneEvent::GetDataSize() + StringByteCount(message); }

void EventChatMessage::Receive(PacketReader& reader) { message = ReceiveString(reader); }

void EventChatMessage::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  SendString(writer, message);
}

}  // namespace VantrelSync
