#include "events/EventLoadScene.h"

namespace VantrelSync {

int32_t EventLoadScene::GetDataSize() const { return SceneEvent::GetDataSize() + StringByteCount(scene_name); }

void EventLoadScene::Receive(PacketReader& reader) { scene_name = ReceiveString(reader); }

void EventLoadScene::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  SendString(writer, scene_name);
}

}  // namespace VantrelSync
