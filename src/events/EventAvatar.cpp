/*
 * Carries the client's avatar assignment over the wire and applies it on arrival. The fields
 * follow one another untagged, so Send and Receive must keep the same order and widths, and
 * GetDataSize must add up to the same total. Execute passes the values to the client state in
 * steps: interface mode and replay flag first, then the camera or avatar pose, and the player id
 * last.
 */
#include "events/EventAvatar.h"

#include <string>

#include "connection/ClientCore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeOf.h"
#include "platform/services/Debug.h"
#include "replication/ClientState.h"
#include "replication/ClientUIMode.h"
#include "replication/Mathq.h"
#include "replication/SceneStateClient.h"

namespace VantrelSync {

namespace {

// The enumerator's name; a byte that names no mode prints as its number, as an enum's text form does.
std::string ClientUIModeName(uint8_t mode) {
  for (const auto& enumerator : engine::TypeOf<ClientUIMode>().enumerators())
    if (enumerator.value == mode) return enumerator.name;
  return std::to_string(mode);
}

}  // namespace

// 37 bytes on top of the base size: two shorts, the 64-bit player id, three position floats, three
// rotation floats and the mode byte.
int32_t EventAvatar::GetDataSize() const { return SceneEvent::GetDataSize() + 2 + 2 + 8 + 3 * 4 + 3 * 4 + 1; }

void EventAvatar::Receive(PacketReader& reader) {
  avatarID = reader.ReadShort();
  clientID = reader.ReadShort();
  const uint64_t low = reader.ReadUInt();
  const uint64_t high = reader.ReadUInt();
  // The low word travels first. Both halves are held in 64 bits because shifting a 32-bit value by
  // 32 is undefined; low 2 and high 1 give 4294967298.
  playerID = high << 32 | low;
  pos.x = reader.ReadFloat();
  pos.y = reader.ReadFloat();
  pos.z = reader.ReadFloat();
  rot.x = reader.ReadFloat();
  rot.y = reader.ReadFloat();
  rot.z = reader.ReadFloat();
  rot.w = Mathq::GetWFromXYZ(rot);
  clientUIMode = reader.ReadByte();
}

void EventAvatar::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  writer.WriteShort(avatarID);
  writer.WriteShort(clientID);
  writer.WriteUInt(static_cast<uint32_t>(playerID));
  writer.WriteUInt(static_cast<uint32_t>(playerID >> 32));
  writer.WriteFloat(pos.x);
  writer.WriteFloat(pos.y);
  writer.WriteFloat(pos.z);
  // Flipping x, y and z when w is negative lets the receiver's non-negative w fit: (0, 0.6, 0,
  // -0.8) goes out as (0, -0.6, 0) and comes back with w = 0.8.
  const float sign = rot.w < 0.0f ? -1.0f : 1.0f;
  writer.WriteFloat(rot.x * sign);
  writer.WriteFloat(rot.y * sign);
  writer.WriteFloat(rot.z * sign);
  writer.WriteByte(clientUIMode);
}

bool EventAvatar::Execute() {
  // Returns true because running the event again would not supply the missing state.
  if (clientState == nullptr) {
    ConsoleMessage("ERROR: EventAvatar.clientState not set");
    return true;
  }
  ClientCore::ConsoleMessage("Receiving Avatar: " + std::to_string(avatarID) +
                             " clientID: " + std::to_string(clientID) + " uiMode: " + ClientUIModeName(clientUIMode));
  clientState->SetClientUIMode(static_cast<ClientUIMode>(clientUIMode));
  SceneStateClient::isReplay = clientID < 0;

  if (avatarID == -1) {
    // A client without a camera object yet still loses its avatar.
    engine::GameObject* camera = clientState->objClientCamera;
    if (camera != nullptr) camera->transform()->SetPositionAndRotation(pos, rot);
    clientState->SetAvatar(nullptr);
  } else {
    engine::GameObject* avatar = SceneState::GetGameObject(avatarID);
    // The mode and replay flag are already set here, but the player id is not; a later run repeats
    // every step from the start.
    if (avatar == nullptr) {
      engine::Debug::LogError("EventAvatar: Avatar id " + std::to_string(avatarID) + " not found!");
      return false;
    }
    avatar->transform()->SetPositionAndRotation(pos, rot);
    clientState->SetAvatar(avatar);
    avatar->SetActive(true);
  }

  // An id of 0, or the one already held, changes nothing and only prints the client's current id.
  if (playerID != 0 && playerID != clientState->playerID())
    clientState->SetPlayerID(playerID);
  else
    ClientCore::ConsoleMessage("PlayerID=" + ClientState::PlayerIDToShortString(clientState->playerID()));
  return true;
}

}  // namespace VantrelSync
