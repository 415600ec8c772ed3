#pragma once
// One object entry of the state packet: the id word has been read; this reads the optional flag byte and
// the position, rotation and scale in whichever compact form the packet and the flag byte select, and
// hands the world values to the object's interpolation state. The server encodes with the same tables,
// bit for bit.

#include <cstdint>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector3.h"
#include "platform/transport/PacketReader.h"
#include "replication/LastReceived.h"
#include "replication/PredictPosRotScale.h"

// What the flag bytes and the projection section of one state packet say about every entry in it.
struct PacketEncoding {
  // The two flag bytes (SceneState's BitPack_ and Projection_ / Quaternion_ constants).
  uint8_t bitpackFlags = 0;
  uint8_t encodingFlags = 0;
  // Projection origin in whole world units (every projection but NDC).
  engine::Vector3 origin;
  // s: the largest value an inverse-mapped or spherical coordinate takes (1 without the inverse map).
  float rangeFactor = 1;
  // K and D of the client's settings.
  float sphericalK = 0;
  float clipDistance = 0;
  // NDC only: normalised device coordinates of the projecting camera to world space.
  engine::Matrix4x4 invviewproj = engine::Matrix4x4::identity();

  // W and Q: 12, 14, 16 or 32 bits; 8, 10, 12, 16 or 32 bits (0 for the undefined rotation flags).
  int PositionBits() const;
  int RotationBits() const;
  bool CompressDelta() const;
  // The masked flag values: Projection_Origin .. Projection_Spherical (0..3), Quaternion_Raw ..
  // Quaternion_Unused (0, 4, 8, 12).
  int Projection() const;
  int QuaternionEncoding() const;
  bool PackX() const;
};

// The entry's object as the decoder sees it.
struct ObjectEntryTarget {
  PredictPosRotScale& state;
  // In: the codes that deltas refer to. Out: the codes this entry leaves (unchanged for the avatar).
  LastReceived& codes;
  // Scale travels only for scalable objects when there is no flag byte; the avatar carries a scale only
  // when scalable.
  bool allowScale = false;
  // The avatar's entry has a fixed full-precision layout whatever the flags say.
  bool isAvatar = false;
};

class ObjectEntryDecoder final {
 public:
  ObjectEntryDecoder() = delete;

  // Reads the rest of the entry that `idWord` opened, for server frame `frameCount`. Only an entry read
  // in full reaches the target: after a failed read neither its state nor its codes change. An entry the
  // format cannot carry (a yaw-only entry at 32-bit rotations, a position mode the precision does not
  // define, undefined rotation flags) throws std::runtime_error after consuming what it could, leaving
  // the target as it was; the caller abandons the packet.
  static void Read(PacketReader& reader, uint16_t idWord, const PacketEncoding& encoding, int32_t frameCount,
                   const ObjectEntryTarget& target);
};
