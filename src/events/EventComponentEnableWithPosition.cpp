/*
 * Adds a world position to the enable event, sent after the base data as three 4-byte floats.
 */
#include "events/EventComponentEnableWithPosition.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "replication/SceneState.h"

namespace VantrelSync {

int32_t EventComponentEnableWithPosition::GetDataSize() const { return EventComponentEnable::GetDataSize() + 12; }

void EventComponentEnableWithPosition::Receive(PacketReader& reader) {
  EventComponentEnable::Receive(reader);
  pos.x = reader.ReadFloat();
  pos.y = reader.ReadFloat();
  pos.z = reader.ReadFloat();
}

void EventComponentEnableWithPosition::Send(PacketWriter& writer) const {
  EventComponentEnable::Send(writer);
  writer.WriteFloat(pos.x);
  writer.WriteFloat(pos.y);
  writer.WriteFloat(pos.z);
}

bool EventComponentEnableWithPosition::Execute() {
  engine::GameObject* object = SceneState::GetGameObject(obj_id);
  if (!object) return false;
  // Moving comes first, so the component is already in its new place when it is switched on. If
  // the base then returns false for a missing component, the move has still happened, and running
  // the event again sets the same position.
  object->transform()->SetPosition(pos);
  return EventComponentEnable::Execute();
}

}  // namespace VantrelSync
