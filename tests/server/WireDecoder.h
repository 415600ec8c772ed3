#pragma once
// Runs the client's receiver on server packets in a separate process (`vantrel-wire decode-server`), so
// a test that owns a server registry can check its bytes against the client's decoder: the two share
// statics and must never meet in one process. One launch decodes a whole stream of packets.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

namespace devserver::test {

// The receiver's settings; the defaults are the client's tuning defaults.
struct WireDecoderOptions {
  int moving = 4095;
  int avatar = -1;
  std::vector<int> notScalable;
  float sphericalK = 32;
  float clipDistance = 256;
  float nearDistance = 1;
  float fov = 60;
  float aspect = 16.0f / 9.0f;
  int serverFps = 25;
  bool handshake = false;
};

class WireDecoder {
 public:
  // One JSON object per packet, in order (see docs/inspector.md). Fails the calling test (and returns what
  // it got) if the program cannot be run or exits with an error.
  static std::vector<nlohmann::json> Decode(const std::vector<std::vector<uint8_t>>& packets,
                                            const WireDecoderOptions& options = {});
  static std::string Hex(std::span<const uint8_t> bytes);
};

}  // namespace devserver::test
