#pragma once
// What the two template events share: the name of the object template to clone.

#include <cstdint>
#include <string>

#include "events/SceneEvent.h"

namespace VantrelSync {

class InstantiatePrefabCommon : public SceneEvent {
 public:
  // Name of the object template.
  std::string prefab;
  // Not on the wire: created objects are activated only in a server process, and only when this is set.
  bool create_activated = true;

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;

 protected:
  using SceneEvent::SceneEvent;
};

}  // namespace VantrelSync
