#pragma once
// The stage-6 state packet for one client: header, the frame's event records, replaced ids, the flag
// bytes, the visibility and projection sections, the object entries and the end marker, within one
// transport message. The receiver in src/replication is the reference; this writes what it reads.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "server/ClientEncodingState.h"
#include "server/ObjectEntryEncoder.h"
#include "server/VisibleObjectSelector.h"

namespace devserver {

// What the client told us in its settings block and camera fields (or the tuning defaults until then).
struct ClientView {
  engine::Vector3 cameraPosition;
  engine::Quaternion cameraRotation = engine::Quaternion::identity();
  // Vertical field of view in degrees and aspect of the client camera (the NDC projection reuses them).
  float fov = 60;
  float aspect = 16.0f / 9.0f;
  // SceneState BitPack_ / Projection_ / Quaternion_ flags to use; the encoder echoes them.
  uint8_t bitpackFlags = 0;
  uint8_t encodingFlags = 0;
  uint8_t allowedVisibleObjects = 200;
  float clipDistance = 256;
  float sphericalK = 32;
  float nearDistance = 1;
  // -1: a spectator without an avatar.
  int16_t avatarId = -1;
  // The client asked for full values (compressionDeltaRefresh).
  bool deltaRefresh = false;
};

struct StatePacketFrame {
  // The number of the last client state packet received from this client.
  int16_t ackPacketNumber = 0;
  int32_t frame = 0;
  uint16_t playerCount = 0;
  // Each element one whole event record: type byte and its body, as the event's Send writes it.
  std::span<const std::vector<uint8_t>> events;
  std::span<const int16_t> replaced;
};

struct StatePacketResult {
  // Bytes written to the caller's buffer; 0 when not even the header fits.
  size_t bytes = 0;
  // Events and replaced ids that fitted, from the front; the rest belong in a later packet.
  size_t eventsWritten = 0;
  size_t replacedWritten = 0;
  // objectsInView as sent, and the entries that fitted before the message limit.
  uint8_t objectsInView = 0;
  uint8_t entriesWritten = 0;
};

class StatePacketEncoder {
 public:
  // The transport's largest message.
  static constexpr size_t MaxMessageBytes = 1400;
  static constexpr uint8_t StateStage = 6;

  // Writes the packet into `out` (at most MaxMessageBytes of it are used) and updates `client` with the
  // codes the client will hold. `objects` are the live moving objects. No allocation once the selector's
  // buffers have grown to the world's size.
  StatePacketResult Encode(const StatePacketFrame& frame, const ClientView& view,
                           std::span<const ObjectSnapshot> objects, ClientEncodingState& client,
                           std::span<uint8_t> out);

 private:
  VisibleObjectSelector selector_;
};

}  // namespace devserver
