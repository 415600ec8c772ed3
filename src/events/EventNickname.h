#pragma once
// The player's nickname, for the server.

#include <cstdint>
#include <string>

#include "events/SceneEvent.h"

namespace VantrelSync {

class EventNickname : public SceneEvent {
 public:
  std::string nickname;

  EventNickname() : SceneEvent(EventType::Nickname) {}

  int32_t GetDataSize() const override;
  // Drops white space at both ends: the Unicode space separators, line and paragraph separators and
  // the control characters tab to carriage return and next line, not only ASCII spaces.
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Meant for the server: nothing to apply on the client.
  bool Execute() override;
};

}  // namespace VantrelSync
