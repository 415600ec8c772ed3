#pragma once
// The client's per-frame state packet: packet number or disconnect request, timing bytes, flags, the
// optional tuning settings, the camera pose, the optional FOV/aspect, the input record and the client's
// own events.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "events/SceneEvent.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "server/HelloPacket.h"

namespace devserver {

// What the parser must know that the packet does not say.
struct ClientStateFormat {
  // The client sends its camera as six floats instead of six 16-bit codes (a client build setting
  // that no flag announces).
  bool cameraLossless = false;
  // The world box of the world-size event this client received; the lossy camera position is relative
  // to it. An empty axis decodes as min.
  engine::Vector3 worldMin;
  engine::Vector3 worldMax;
};

// The tuning settings block, as sent (the client truncates each value to its field).
struct ClientSettingsBlock {
  uint8_t bitpackFlags = 0;
  uint8_t encodingFlags = 0;
  uint8_t allowedVisibleObjects = 0;
  uint16_t visibilityClipCode = 0;
  // visibilityClipCode back in world units, 0..1023.
  float visibilityClipDistance = 0;
  uint8_t farMaxDeltaFactor = 0;
  uint8_t cameraBackoffDistance = 0;
  uint8_t cameraNearDistance = 0;
  float sphericalK = 0;
};

struct ClientFovAspect {
  uint16_t fovCode = 0;
  uint16_t aspectCode = 0;
  // Degrees 0..180 and ratio 0..8, from the codes.
  float fov = 0;
  float aspect = 0;
};

struct ClientInput {
  uint8_t movementCodeX = 0;
  uint8_t movementCodeY = 0;
  // Stick in -1..1 from the codes.
  engine::Vector2 movement;
  // Bit i: button slot i of InputState held.
  uint16_t buttonMask = 0;
  // 0..1; 0 when the trigger's mask bit is clear.
  float triggerLeft = 0;
  float triggerRight = 0;
  // Present when the mask is 0x4000 or more; 12-bit codes and their 0..1 screen fractions.
  bool hasTouch = false;
  uint16_t touchCodeX = 0;
  uint16_t touchCodeY = 0;
  engine::Vector2 touch;
};

struct ClientStatePacket {
  // Maximum events accepted in one packet: far above what one client frame of interface actions
  // queues, and it bounds the per-packet work.
  static constexpr size_t MaxEvents = 32;

  // 1..32767, or -1 for the disconnect request.
  int16_t packetNumber = 0;
  // 0: unknown gap (a stall or the first packet).
  uint8_t interframeCode = 0;
  float interframeTime = 0;
  uint8_t roundTripCode = 0;
  float roundTripTime = 0;
  uint8_t flags = 0;
  // The client asks for full values for every object.
  bool deltaRefresh = false;
  std::optional<ClientSettingsBlock> settings;
  // Camera as sent (codes when lossy, zero otherwise) and decoded; rotation rebuilt with w >= 0.
  bool cameraLossless = false;
  std::array<uint16_t, 6> cameraCodes{};
  engine::Vector3 cameraPosition;
  engine::Quaternion cameraRotation = engine::Quaternion::identity();
  std::optional<ClientFovAspect> fovAspect;
  ClientInput input;
  // Only the event classes a client sends: chat, nickname, interface action, player state.
  std::vector<std::unique_ptr<VantrelSync::SceneEvent>> events;

  bool disconnectRequest() const;
};

// Parses a whole state packet; `out` is reset first and filled only in part when the packet is rejected.
PacketRejection ParseClientState(std::span<const uint8_t> packet, const ClientStateFormat& format,
                                 ClientStatePacket& out);

}  // namespace devserver
