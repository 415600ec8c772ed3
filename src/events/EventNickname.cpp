/*
 * Writes the nickname after the base event's data and counts its size the same way; white space is
 * trimmed on receipt, not when sending.
 */
#include "events/EventNickname.h"

#include "platform/text/WhiteSpace.h"

namespace VantrelSync {

int32_t EventNickname::GetDataSize() const { return SceneEvent::GetDataSize() + StringByteCount(nickname); }

void EventNickname::Receive(PacketReader& reader) { nickname = engine::TrimWhiteSpace(ReceiveString(reader)); }

void EventNickname::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  SendString(writer, nickname);
}

bool EventNickname::Execute() { return true; }

}  // namespace VantrelSync
