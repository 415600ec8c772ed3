#pragma once
// An interface action of the player for the server: "Join", "Follow " + an avatar id, or the name of a
// clicked interface button.

#include <cstdint>
#include <string>

#include "events/SceneEvent.h"

namespace VantrelSync {

class EventClientUIAction : public SceneEvent {
 public:
  std::string action;

  EventClientUIAction() : SceneEvent(EventType::ClientUIAction) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Meant for the server: nothing to apply on the client.
  bool Execute() override;
};

}  // namespace VantrelSync
