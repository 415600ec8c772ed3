#pragma once
// Loads the server's scene additively.

#include <cstdint>
#include <string>

#include "events/SceneEvent.h"

namespace VantrelSync {

class EventLoadScene : public SceneEvent {
 public:
  std::string scene_name;

  EventLoadScene() : SceneEvent(EventType::LoadScene) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
};

}  // namespace VantrelSync
