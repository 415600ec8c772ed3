#pragma once
// One look at the client for the terminal: connection stage, transport, handshake progress, what the
// decoder receives, latency, frame rate, the avatar's position, what the heads-up display shows and (in
// JSON) the characters' ragdolls.
// Printed once a second as a line for people or as a JSON object for scripts and bots.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/HudView.h"
#include "platform/math/Vector3.h"

class ClientCore;

struct HeadlessStatus {
  std::string stage = "none";
  // "udp", "dtls", "ws" or "wss"; empty before a network client exists.
  std::string transport;
  std::string handshakeStage;
  // Items of the current handshake stage received so far (hashes, events); 0 once it is complete.
  int32_t handshakeItems = 0;
  int32_t framesReceived = 0;
  int32_t objectsInView = 0;
  int32_t movingObjects = 0;
  int32_t latencyMs = 0;
  int32_t players = 0;
  int32_t fps = 0;
  // The server feed has stopped for longer than the client tolerates.
  bool interrupted = false;
  std::optional<engine::Vector3> avatar;
  // Unset while there is no heads-up display.
  std::optional<HudView> hud;
  // The ragdoll of each active character, by object id.
  struct Ragdoll {
    int32_t id = -1;
    // This client's own avatar.
    bool avatar = false;
    // "animated", "falling" or "frozen".
    std::string state;
  };
  std::vector<Ragdoll> ragdolls;

  // `core` may be null (no client in the scene yet).
  static HeadlessStatus Capture(const ClientCore* core, int32_t fps);

  // "status stage=... transport=... handshake=STAGE[:ITEMS while running] frames=... inView=... moving=...
  // latency=...ms players=... fps=... avatar=(x, y, z)", plus " interrupted" while the feed is down; absent values
  // print as "-".
  std::string ToLine() const;
  // One JSON object on one line, the heads-up display under "hud"; absent values are null.
  std::string ToJson() const;
};
