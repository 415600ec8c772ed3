#pragma once
// A chat line, from the server to the chat box or from the player to the server.

#include <cstdint>
#include <string>

#include "events/SceneEvent.h"

namespace VantrelSync {

class EventChatMessage : public SceneEvent {
 public:
  std::string message;

  EventChatMessage() : SceneEvent(EventType::ChatMessage) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Logs the line and adds it to the chat box.
  bool Execute() override;
};

}  // namespace VantrelSync
