#pragma once
// decode-server: feeds server packets, one hexadecimal line each (stage byte included), to the client's
// own receiver as a connected client would get them, and prints one JSON object per line: the stage,
// whether a state was applied, the events read (listed, never executed), the replaced ids, the decoded
// objects' interpolation states and the receiver's console, warning and error lines. The receiver keeps
// its state from line to line (last received codes, interpolation states, frame count, server clock).

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

struct DecodeServerOptions {
  // Moving objects in the registry (ids 0 to moving - 1), 0 to 4095.
  int32_t moving = 4095;
  // The client state's avatar id, -1 for none; with one, an avatar object exists at the origin.
  int32_t avatar = -1;
  // Every moving object may carry a scale except these.
  std::vector<int32_t> notScalable;
  float sphericalK = 32;
  float clipDistance = 256;
  float nearDistance = 1;
  // The client camera's lens, which an NDC projection reuses.
  float fieldOfView = 60;
  float aspect = 16.0f / 9.0f;
  int32_t serverFps = 25;
  // Start the handshake at the moving object list instead of after it; the completed list then sets
  // the moving count.
  bool handshake = false;
};

class DecodeServer final {
 public:
  DecodeServer() = delete;

  // 0 at the end of the input; 2 (after a reason on err) for options out of range. A malformed line is
  // reported in its own output object and the run goes on. The run starts from fresh registry and
  // receiver statics, as a new connection in a new process would.
  static int Run(const DecodeServerOptions& options, std::istream& in, std::ostream& out, std::ostream& err);
};
