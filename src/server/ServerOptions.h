#pragma once
// Everything the dev server can be told at start-up, with its default. apps/devserver/main.cpp maps the
// command line onto this record one option per field; GameServer reads nothing else.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

// The four listeners; each takes the base port plus its value (the client tries them in this order).
enum class ListenerKind : uint8_t { Udp = 0, Dtls = 1, WebSocket = 2, SecureWebSocket = 3 };
inline constexpr int ListenerKindCount = 4;

struct ServerOptions {
  // Plain UDP listens here, DTLS, WebSocket and secure WebSocket on the next three. 0: a free block of four.
  uint16_t port = 7314;
  // GET /RegionalHubs.json; region i answers on hubPort + 1 + i. 0: free ports.
  uint16_t hubPort = 7400;
  int regions = 1;
  std::vector<int> regionDelaysMs;
  // Server frames per second: world steps and state packets.
  int fps = 25;
  // Scene under resources/scenes/ that the world is loaded from.
  std::string world = "DemoWorld";
  std::filesystem::path resourcesDir;
  int maxPlayers = 64;
  // Accepted client versions, in the client's VersionToUInt form; 0 accepts any.
  uint32_t appVersionMin = 0;
  uint32_t appVersionMax = 0;
  // The name the server certificate carries and the hub lists.
  std::string commonName = "localhost";
  // Certificates and uploaded statistics.
  std::filesystem::path dataDir = "devserver-data";
  // Handshake items per batch; several batches show the client's batch handling.
  int batchSize = 256;
  // Outgoing packets dropped and delayed, in percent and milliseconds.
  double lossPercent = 0;
  int delayMs = 0;
  // Seed of the loss draws, so a lossy run can be repeated.
  uint32_t seed = 1;
  // Listeners left closed, so clients have to fall back to the next kind.
  std::vector<ListenerKind> disabled;
  // The hub lists a "-dev-" row per server besides the real one, for the client's filters.
  bool devRows = false;
  // Flag bytes used instead of what the client asks for (SceneState BitPack_ / Projection_ / Quaternion_).
  std::optional<uint8_t> forceBitpackFlags;
  std::optional<uint8_t> forceEncodingFlags;
  // Extra generated moving objects on top of the scene, for large-world tests and benchmarks.
  int extraObjects = 0;
  // Admin console lines run once every listener is up, as if typed on stdin.
  std::vector<std::string> adminCommands;
  // Read admin lines from stdin.
  bool console = true;

  bool IsDisabled(ListenerKind kind) const {
    for (ListenerKind k : disabled)
      if (k == kind) return true;
    return false;
  }
};

// The names --disable takes: "udp", "dtls", "ws", "wss".
inline const char* ListenerKindName(ListenerKind kind) {
  switch (kind) {
    case ListenerKind::Dtls: return "dtls";
    case ListenerKind::WebSocket: return "ws";
    case ListenerKind::SecureWebSocket: return "wss";
    case ListenerKind::Udp: break;
  }
  return "udp";
}

inline std::optional<ListenerKind> ParseListenerKind(std::string_view text) {
  for (int i = 0; i < ListenerKindCount; ++i) {
    const auto kind = static_cast<ListenerKind>(i);
    if (text == ListenerKindName(kind)) return kind;
  }
  return std::nullopt;
}

}  // namespace devserver
