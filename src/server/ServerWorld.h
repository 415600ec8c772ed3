#pragma once
// The dev server's world: the scene and templates loaded from the same content files as the client, a
// server registry (SceneState with isServer true) whose ids the handshake hands to clients, the demo
// behaviours stepped once per server frame, the players' avatars and the events the world broadcasts.
//
// One ServerWorld per process: it owns the engine and the registry statics.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "server/ObjectEntryEncoder.h"
#include "server/world/Hazard.h"

class InputState;

namespace VantrelSync {
class SceneEvent;
}  // namespace VantrelSync

namespace devserver {

// A live moving object as the state packet encoder takes it.
using WorldObjectState = ObjectSnapshot;

struct WorldSettings {
  // Scene under <resourcesDir>/scenes/.
  std::string world = "DemoWorld";
  // Empty: the resources the build was configured with.
  std::filesystem::path resourcesDir;
  // Avatar slots made at start; a player joins into a free one.
  int maxPlayers = 64;
  int frameRate = 25;
  // Generated moving objects on top of the scene, for large-world tests and benchmarks.
  int extraObjects = 0;
};

class ServerWorld {
 public:
  ServerWorld();
  ~ServerWorld();
  ServerWorld(const ServerWorld&) = delete;
  ServerWorld& operator=(const ServerWorld&) = delete;

  // Loads the scene (and the extra scenes of its <World>.server.json, if there is one), creates the
  // pools and avatar slots and places everything at time 0. false with `error` set when a scene or a
  // template is missing, the server file is wrong, or the objects would not fit the ids.
  bool Load(const WorldSettings& settings, std::string& error);
  bool Load(const std::string& worldName, int maxPlayers, int frameRate, std::string& error);

  // One server frame of dt seconds: behaviours, then the objects' states.
  void Step(float dt);
  int32_t frame() const;
  int frameRate() const;

  // The registry's name hashes in id order (moving 0.., stationary 4095..).
  const std::vector<int32_t>& MovingNameHashes() const;
  const std::vector<int32_t>& StationaryNameHashes() const;
  // What a joining client runs before the avatar event: the scene loads, world size, pools and avatar
  // slots, then the current state the cycles changed (materials). Each element one whole record.
  std::vector<std::vector<uint8_t>> PersistentEvents() const;
  // The current animation of every synchronised animator that has one.
  std::vector<std::vector<uint8_t>> LastAnimations() const;
  // A set-property record on each occupied name tag's text, with the player's nickname.
  std::vector<std::vector<uint8_t>> Nicknames() const;
  // Every live moving object (free avatar slots left out); valid until the next call that changes the
  // world (Step, input, join, leave, restart).
  std::span<const WorldObjectState> Objects() const;

  // An avatar slot for the player (the one it had when already joined); nullopt when every slot is taken.
  std::optional<int16_t> JoinAsPlayer(uint64_t playerId);
  // Frees the player's slot and forgets its nickname, state and follow target. Call it for spectators
  // too: the world keeps an entry for every player it has heard from.
  void Leave(uint64_t playerId);
  // The player's avatar id, or nullopt for a spectator.
  std::optional<int16_t> AvatarOf(uint64_t playerId) const;
  int playerCount() const;
  int maxPlayers() const;
  // The avatar record for the client: its slot when it has one and `spectator` is false, else -1 with
  // the spectator camera pose (or the followed avatar's view). Remembers the client id for later records.
  std::vector<uint8_t> AvatarEvent(uint64_t playerId, int clientId, bool spectator) const;
  // Walks the player's avatar by the stick, relative to the yaw of the client camera, on the ground.
  void ApplyInput(uint64_t playerId, const InputState& input, const engine::Quaternion& cameraRotation, float dt);

  // An event from a client: chat, nickname, interface action ("Join", "Follow N") or player state.
  // Other kinds are ignored.
  void OnClientEvent(uint64_t playerId, const VantrelSync::SceneEvent& e);
  // Records to broadcast with the next state packets, in order; emptied by the call.
  std::vector<std::vector<uint8_t>> TakeFrameEvents();
  // Moving ids that jumped since the last call (slots taken or freed, a round restart), each once, in id
  // order: the state packets list them as replaced so the clients place them without gliding.
  std::vector<int16_t> TakeReplacedIds();
  // Fresh avatar records for players whose avatar changed (a "Join" gave them a slot, "Follow N" moved
  // their camera, the followed avatar left), with the client id last given to AvatarEvent. Emptied by
  // the call.
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> TakeAvatarChanges();
  // Reset frame count and time resynchronisation records, frame back to 0 and every behaviour and avatar back
  // to its start.
  void RestartRound();

  // Kills the player's avatar as a hazard does, through its ragdoll's methods (shot first when `shot`
  // is given), but it stays down until ResurrectPlayer. false when the player has no avatar.
  bool KillPlayer(uint64_t playerId, const std::optional<world::RagdollShot>& shot);
  // A downed avatar gets up on its spawn point. false when the player has no avatar that is down.
  bool ResurrectPlayer(uint64_t playerId);
  bool IsDown(uint64_t playerId) const;
  // A chat line from the server to everyone.
  void Say(const std::string& text);
  std::vector<uint8_t> ResyncTimeEvent(int delayMs) const;

  // The player's nickname ("" before one arrives) and whether it is away.
  std::string NicknameOf(uint64_t playerId) const;
  bool IsAway(uint64_t playerId) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
