#pragma once
// Tells the client which object is its avatar (or that it has none, and where its camera is), its
// interface mode and its player id.
//
// The rotation travels as x, y and z only: the sender turns it so that w >= 0 (q and -q are the same
// rotation) and the receiver rebuilds w as the non-negative root.

#include <cstdint>

#include "events/SceneEvent.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class ClientState;

namespace VantrelSync {

class EventAvatar : public SceneEvent {
 public:
  // Not on the wire: the decoder hands over the client state the event applies to.
  ClientState* clientState = nullptr;
  // Object id of the avatar; -1 is none.
  int16_t avatarID = 0;
  // Negative while the client watches a replay.
  int16_t clientID = 0;
  uint64_t playerID = 0;
  // A ClientUIMode value.
  uint8_t clientUIMode = 0;
  engine::Vector3 pos;
  engine::Quaternion rot;

  EventAvatar() : SceneEvent(EventType::Avatar) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Places the camera (no avatar) or the avatar and sets the interface mode, the replay flag and the
  // player id. false while the avatar object is not registered yet.
  bool Execute() override;
};

}  // namespace VantrelSync
