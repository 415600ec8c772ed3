#pragma once
// One object's entry of the state packet, in the form the packet's flag bytes select: the id word, the
// flag byte (delta compression), the position part and the rotation and scale part. The client's
// ObjectEntryDecoder is the reference; LastReceived here is what the client holds for the id.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "replication/LastReceived.h"

namespace devserver {

// One live moving object of the server's world, as seen this frame.
struct ObjectSnapshot {
  int16_t id = 0;
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  float scale = 1;
  // The client's registry carries a scale for this object (ObjectInfo.allowScale).
  bool scalable = true;
  // The object only ever turns about the vertical axis.
  bool yawOnly = false;
  // Sent whatever its distance (the registry's never-cull mark).
  bool neverCull = false;
};

// The projection and widths of one packet, as its flag bytes and projection section announce them.
struct EntryEncoding {
  uint8_t bitpackFlags = 0;
  uint8_t encodingFlags = 0;
  // Whole world units (every projection but NDC).
  engine::Vector3 origin;
  // World to normalised device coordinates of the projecting camera (NDC only).
  engine::Matrix4x4 viewProjection = engine::Matrix4x4::identity();
  float sphericalK = 32;
  float clipDistance = 256;
  // s: 1 - K / (K + D) when K > 0, else 1.
  float rangeFactor = 1;
};

class ObjectEntryEncoder final {
 public:
  ObjectEntryEncoder() = delete;

  // The longest entry: id word, flag byte, three floats of position, three of rotation, one of scale.
  static constexpr size_t MaxEntryBytes = 31;

  // Writes the entry of `object` at the start of `out` and returns its length. `known` is the client's
  // codes for the id (nullptr: first sight or refresh, full values); `stored` receives the codes the
  // client will hold afterwards. The avatar's entry uses its fixed full-precision layout and leaves the
  // codes as they were. Returns 0, writing nothing, when `out` is shorter than the entry, and for an
  // object the packet's projection cannot place (beyond the Origin range, outside the NDC volume).
  static size_t Write(std::span<uint8_t> out, const ObjectSnapshot& object, bool isAvatar,
                      const EntryEncoding& encoding, const LastReceived* known, LastReceived& stored);
};

}  // namespace devserver
