#include "events/EventComponentInvokeMethodWithArgs.h"

namespace VantrelSync {

int32_t EventComponentInvokeMethodWithArgs::GetDataSize() const {
  return EventComponentInvokeMethod::GetDataSize() + StringByteCount(args);
}

void EventComponentInvokeMethodWithArgs::Receive(PacketReader& reader) {
  EventComponentInvokeMethod::Receive(reader);
  args = ReceiveString(reader);
}

void EventComponentInvokeMethodWithArgs::Send(PacketWriter& writer) const {
  EventComponentInvokeMethod::Send(writer);
  SendString(writer, args);
}

}  // namespace VantrelSync
