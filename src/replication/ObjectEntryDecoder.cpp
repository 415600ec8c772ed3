#include "replication/ObjectEntryDecoder.h"

// Sections: the packet's flag bytes; small bit helpers; what an entry says; the position part (deltas,
// full codes, floats, projections); the rotation and scale part (delta forms, full codes, yaw-only forms);
// the avatar; the entry as a whole, which reaches the object only when every read succeeded.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/math/Vector4.h"
#include "replication/BitPacker.h"
#include "replication/ObjectEntryForm.h"
#include "replication/SceneState.h"

namespace {

constexpr auto BitPack_Pos_bitmask = SceneState::BitPack_Pos_bitmask;
constexpr auto BitPack_RS_bitmask = SceneState::BitPack_RS_bitmask;
constexpr auto BitPack_CompressDelta = SceneState::BitPack_CompressDelta;
constexpr auto Projection_bitmask = SceneState::Projection_bitmask;
constexpr auto Quaternion_bitmask = SceneState::Quaternion_bitmask;
constexpr auto Projection_Spherical_PackX = SceneState::Projection_Spherical_PackX;
constexpr auto Projection_Origin = SceneState::Projection_Origin;
constexpr auto Projection_OriginInverse = SceneState::Projection_OriginInverse;
constexpr auto Projection_NDC = SceneState::Projection_NDC;
constexpr auto Projection_Spherical = SceneState::Projection_Spherical;
constexpr auto Quaternion_ArcSin = SceneState::Quaternion_ArcSin;
constexpr auto Quaternion_SendSmallest = SceneState::Quaternion_SendSmallest;
constexpr auto BitpackRangePosition = SceneState::BitpackRangePosition;
constexpr auto BitpackRangeScale = SceneState::BitpackRangeScale;

// The server's encoder uses these single-precision values; the nearest float to the real constant.
constexpr float TwoPi = 6.2831855f;
constexpr float HalfPi = 1.5707964f;

// --- bit helpers ---------------------------------------------------------------------------------------

// The low `bits` bits of `value` as a two's-complement number.
int SignExtend(int value, int bits) {
  // With 4 bits, 0xF has its sign bit set and becomes 15 - 16 = -1, while 7 stays 7.
  const int field = value & ((1 << bits) - 1);
  return (field & (1 << (bits - 1))) != 0 ? field - (1 << bits) : field;
}

int Bit(int value, int bit) { return (value >> bit) & 1; }

// Codes are 16-bit on the wire and in LastReceived; sums wrap.
uint16_t Wrap16(int value) { return static_cast<uint16_t>(value & 0xFFFF); }

// The field `width` bits wide shifted right by `count`, its sign bit copied into the vacated top bits.
uint16_t ShiftFieldRightKeepingSign(uint16_t code, int width, int count) {
  // With width 12 and count 1, 0x800 shifts to 0x400 and regains its top bit as 0xC00, so a
  // negative code stays negative.
  const int signBit = 1 << (width - 1);
  int shifted = (code & ((1 << width) - 1)) >> count;
  if ((code & signBit) != 0) shifted |= ((1 << count) - 1) << (width - count);
  return static_cast<uint16_t>(shifted);
}

// Pf: the position mode that carries full codes.
int FullPositionMode(int positionBits) {
  // Modes below the result are deltas, so 12-bit positions have delta modes 1 to 3 and 16-bit ones
  // 1 to 5. The default serves 32-bit positions, where Read tests the mode for zero and nothing
  // else.
  switch (positionBits) {
    case 12: return 4;
    case 14: return 5;
    case 16: return 6;
    default: return 7;
  }
}

// Index of a rotation width into the rs_zero / scale_one tables (8, 10, 12, 16 bits).
size_t RotationIndex(int rotationBits) {
  switch (rotationBits) {
    case 8: return 0;
    case 10: return 1;
    case 12: return 2;
    default: return 3;
  }
}

// --- what an entry says --------------------------------------------------------------------------------

// A rotation as NewRot takes it.
struct RotationSample {
  float x = 0;
  float y = 0;
  float z = 0;
  int order = PredictPosRotScale::kRebuildW;
  bool negative = false;
};

// One entry, gathered before any of it reaches the object, so that an entry whose reads failed changes
// neither the object nor the codes that later deltas build on.
struct EntryValues {
  // Without a position the object stops where it is.
  bool placed = false;
  engine::Vector3 position;
  bool rotated = false;
  RotationSample rotation;
  bool scaled = false;
  float scale = 0;
  // No scale travels: a new track starts at scale 1 and a tracked one keeps its scale.
  bool yawOnly = false;
  // ... and at Q <= 12 a new track also stores the code of scale 1.
  bool yawStoresScaleOne = false;
  // R = 0, S = 0.
  bool rotationAtRest = false;
  bool scaleAtRest = false;
  // The record the entry leaves.
  LastReceived codes;
};

// --- position part -------------------------------------------------------------------------------------

struct PositionCodes {
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t z = 0;
};

struct Delta {
  int x = 0;
  int y = 0;
  int z = 0;
};

// Position modes 1 to 5: small signed deltas; hb and the id word's top bits carry part of them.
Delta ReadPositionDelta(PacketReader& reader, int mode, uint16_t idWord) {
  // The top four bits of the id word, which save space by carrying payload.
  const int hb = idWord >> 12;
  switch (mode) {
    case 1: {
      // One byte plus hb moves three axes by -8 to 7: b0 = 0xF2 with hb = 3 gives x 2, y -1, z 3.
      const int b0 = reader.ReadByte();
      return {SignExtend(b0 & 0xF, 4), SignExtend(b0 >> 4, 4), SignExtend(hb, 4)};
    }
    case 2: {
      // Twenty bits split 7, 7 and 6: y straddles the two bytes, and z takes hb as its low bits
      // and the top of b1 as its high bits.
      const int b0 = reader.ReadByte();
      const int b1 = reader.ReadByte();
      return {SignExtend(b0 & 0x7F, 7), SignExtend((b0 >> 7) | ((b1 & 0x3F) << 1), 7),
              SignExtend(hb | ((b1 >> 6) << 4), 6)};
    }
    case 3: {
      // Each byte is the low part of one axis. The id word supplies the rest: bit 14 for x, bit 15
      // for y, bits 12 and 13 for z, making 9, 9 and 10 bits.
      const int b0 = reader.ReadByte();
      const int b1 = reader.ReadByte();
      const int b2 = reader.ReadByte();
      return {SignExtend(b0 | (Bit(idWord, 14) << 8), 9), SignExtend(b1 | (Bit(idWord, 15) << 8), 9),
              SignExtend(b2 | ((hb & 3) << 8), 10)};
    }
    default: {  // 4 and 5
      // Read sends these modes here only when they lie below the full mode, hence mode 4 at 14 or
      // 16 bits and mode 5 at 16.
      const int b0 = reader.ReadByte();
      const int b1 = reader.ReadByte();
      const int b2 = reader.ReadByte();
      const int b3 = reader.ReadByte();
      int dx = b0 | ((b1 & 0xF) << 8);
      int dy = (b1 >> 4) | (b2 << 4);
      int dz = hb | (b3 << 4);
      if (mode == 4) return {SignExtend(dx, 12), SignExtend(dy, 12), SignExtend(dz, 12)};
      const int b4 = reader.ReadByte();
      dx |= (b4 & 3) << 12;
      dy |= ((b4 >> 2) & 3) << 12;
      dz |= ((b4 >> 4) & 3) << 12;
      return {SignExtend(dx, 14), SignExtend(dy, 14), SignExtend(dz, 14)};
    }
  }
}

// Full codes (m = Pf) for W = 12, 14 or 16; `extraBits` is e of spherical packing.
PositionCodes ReadFullPositionCodes(PacketReader& reader, uint16_t idWord, int positionBits,
                                    const PacketEncoding& encoding, int extraBits) {
  // Three plain shorts; the id word's top bits and the extra bits play no part at this width.
  if (positionBits == 16) {
    const uint16_t x = reader.ReadUShort();
    const uint16_t y = reader.ReadUShort();
    const uint16_t z = reader.ReadUShort();
    return {x, y, z};
  }
  const int hb = idWord >> 12;
  const int b0 = reader.ReadByte();
  const int b1 = reader.ReadByte();
  const int b2 = reader.ReadByte();
  const int b3 = reader.ReadByte();
  int x = b0 | ((b1 & 0xF) << 8);
  int y = (b1 >> 4) | (b2 << 4);
  // Here hb is the high nibble of z, the reverse of the four-byte delta, where it is the low one.
  const int z = b3 | (hb << 8);
  const bool spherical = encoding.Projection() == Projection_Spherical;
  // Width of the y field, whose top bit is its sign for the extra-bit shift.
  int yWidth = 12;
  PositionCodes codes;
  // The fifth byte extends the 12-bit fields, and how its eight bits are shared depends on the
  // projection. Spherical packing gives x, y and z three, two and three bits, or two, three and
  // three with PackX, which must match the unpack widths chosen in DecodePositionCodes.
  if (positionBits == 14) {
    const int b4 = reader.ReadByte();
    if (!spherical) {
      x |= (b4 & 3) << 12;
      y |= ((b4 >> 2) & 3) << 12;
      codes.z = static_cast<uint16_t>(z | ((b4 >> 4) << 12));
    } else if (!encoding.PackX()) {
      x |= (b4 & 7) << 12;
      y |= ((b4 >> 3) & 3) << 12;
      codes.z = static_cast<uint16_t>(z | ((b4 >> 5) << 12));
    } else {
      x |= (b4 & 3) << 12;
      y |= ((b4 >> 2) & 7) << 12;
      codes.z = static_cast<uint16_t>(z | ((b4 >> 5) << 12));
      yWidth = 15;
    }
  } else {
    codes.z = static_cast<uint16_t>(z);
  }
  if (spherical && encoding.PackX()) {
    // The horizontal angle gains up to two low bits, lent by the elevation of an object near the
    // horizontal plane.
    x <<= 2;
    // The shift above leaves x 14 or 16 bits wide. With extraBits 2, x = 5 and y = 7 become x = 20
    // | 3 = 23 and y = 7 >> 2 = 1; the lent bits must leave y before it is decoded, or they would
    // read as elevation.
    if (extraBits == 1) {
      x |= (y & 1) << 1;
      y = ShiftFieldRightKeepingSign(static_cast<uint16_t>(y), yWidth, 1);
    } else if (extraBits == 2) {
      x |= y & 3;
      y = ShiftFieldRightKeepingSign(static_cast<uint16_t>(y), yWidth, 2);
    }
  }
  codes.x = static_cast<uint16_t>(x);
  codes.y = static_cast<uint16_t>(y);
  return codes;
}

// Decodes into -range to range. Float positions take another path in Read, so the default means 16
// bits.
float UnpackSymmetric(int positionBits, uint16_t code, float range) {
  switch (positionBits) {
    case 12: return BitPacker::Unpack12R(code, range);
    case 14: return BitPacker::Unpack14R(code, range);
    default: return BitPacker::Unpack16R(code, range);
  }
}

float UnpackUnit(int positionBits, uint16_t code) {
  switch (positionBits) {
    case 12: return BitPacker::Unpack12(code, 0, 1);
    case 14: return BitPacker::Unpack14(code, 0, 1);
    default: return BitPacker::Unpack16(code, 0, 1);
  }
}

// Offset from the origin of one inverse-mapped coordinate: +-s maps to +-D.
float InverseMap(float v, const PacketEncoding& encoding) {
  const float k = encoding.sphericalK;
  // Without K the map degenerates (every offset 0, or NaN at +-1); s is then 1, so map linearly.
  if (k == 0) return v * encoding.clipDistance;
  // Steps grow with distance, which keeps near objects precise: with K = 32, v = 0.5 gives (2 - 1)
  // * 32 = 32 and v = 0.75 gives (4 - 1) * 32 = 96. v must stay below 1, where the division blows
  // up.
  if (v >= 0) return (1.0f / (1.0f - v) - 1.0f) * k;
  return -(1.0f / (1.0f + v) - 1.0f) * k;
}

// p is the sine of the elevation, yaw is measured from +z towards +x, r the mapped distance.
engine::Vector3 SphericalMap(float yaw, float p, float r, const PacketEncoding& encoding) {
  const float k = encoding.sphericalK;
  const float d = k == 0 ? r * encoding.clipDistance : (1.0f / (1.0f - r) - 1.0f) * k;
  // The most negative signed codes decode just below -1; asin would give NaN.
  const float c = std::cos(std::asin(std::clamp(p, -1.0f, 1.0f)));
  const engine::Vector3& o = encoding.origin;
  // p = 0.6 makes c 0.8, so d = 10 at yaw 0 lands 6 above and 8 along z from the origin.
  return {o.x + d * c * std::sin(yaw), o.y + p * d, o.z + d * c * std::cos(yaw)};
}

engine::Vector3 FromNdc(float x, float y, float z, const PacketEncoding& encoding) {
  // Undoes the projection: the inverse matrix yields a homogeneous point, and dividing by its w
  // gives world space. That w must not be zero.
  const engine::Vector4 h = encoding.invviewproj * engine::Vector4(x, y, z, 1.0f);
  return {h.x / h.w, h.y / h.w, h.z / h.w};
}

engine::Vector3 InverseMapped(float x, float y, float z, const PacketEncoding& encoding) {
  const engine::Vector3& o = encoding.origin;
  return {o.x + InverseMap(x, encoding), o.y + InverseMap(y, encoding), o.z + InverseMap(z, encoding)};
}

// Codes read in full and codes summed from deltas decode alike here. Spherical coordinates fall
// out of the first switch to the width table below it.
engine::Vector3 DecodePositionCodes(const PositionCodes& c, int positionBits, const PacketEncoding& encoding) {
  const float s = encoding.rangeFactor;
  switch (encoding.Projection()) {
    case Projection_Origin:
      return {encoding.origin.x + UnpackSymmetric(positionBits, c.x, BitpackRangePosition),
              encoding.origin.y + UnpackSymmetric(positionBits, c.y, BitpackRangePosition),
              encoding.origin.z + UnpackSymmetric(positionBits, c.z, BitpackRangePosition)};
    case Projection_OriginInverse:
      return InverseMapped(UnpackSymmetric(positionBits, c.x, s), UnpackSymmetric(positionBits, c.y, s),
                           UnpackSymmetric(positionBits, c.z, s), encoding);
    case Projection_NDC:
      return FromNdc(UnpackSymmetric(positionBits, c.x, 1), UnpackSymmetric(positionBits, c.y, 1),
                     UnpackUnit(positionBits, c.z), encoding);
    default: break;
  }
  // PackX changes the widths, not the meaning: x has 14 bits instead of 12, or 16 instead of 15,
  // and at 14-bit positions y has 15 instead of 14. At 16 bits it changes nothing.
  const bool packX = encoding.PackX();
  switch (positionBits) {
    case 12: {
      const float yaw =
          packX ? BitPacker::Unpack14Exclusive(c.x, 0, TwoPi) : BitPacker::Unpack12Exclusive(c.x, 0, TwoPi);
      return SphericalMap(yaw, BitPacker::Unpack12Signed(c.y, 1), BitPacker::Unpack12(c.z, 0, s), encoding);
    }
    case 14: {
      if (packX) {
        return SphericalMap(BitPacker::Unpack16Exclusive(c.x, 0, TwoPi), BitPacker::Unpack15Signed(c.y, 1),
                            BitPacker::Unpack15(c.z, 0, s), encoding);
      }
      return SphericalMap(BitPacker::Unpack15Exclusive(c.x, 0, TwoPi), BitPacker::Unpack14Signed(c.y, 1),
                          BitPacker::Unpack15(c.z, 0, s), encoding);
    }
    default:
      return SphericalMap(BitPacker::Unpack16Exclusive(c.x, 0, TwoPi), BitPacker::Unpack16Signed(c.y, 1),
                          BitPacker::Unpack16(c.z, 0, s), encoding);
  }
}

engine::Vector3 DecodePositionFloats(float fx, float fy, float fz, const PacketEncoding& encoding) {
  // Floats skip the unpacking but not the mapping: inverse coordinates and the spherical distance
  // still have to be scaled by s. Origin offsets, yaw and elevation are taken as sent.
  const float s = encoding.rangeFactor;
  switch (encoding.Projection()) {
    case Projection_Origin: return encoding.origin + engine::Vector3(fx, fy, fz);
    case Projection_OriginInverse: return InverseMapped(fx * s, fy * s, fz * s, encoding);
    case Projection_NDC: return FromNdc(fx, fy, fz, encoding);
    default: return SphericalMap(fx, fy, fz * s, encoding);
  }
}

std::string UnknownPositionMode(int mode, int positionBits) {
  return "position mode " + std::to_string(mode) + " is not defined at " + std::to_string(positionBits) +
         "-bit positions";
}

void ReadPosition(PacketReader& reader, uint16_t idWord, const PacketEncoding& encoding, int mode, EntryValues& v) {
  const int positionBits = encoding.PositionBits();
  if (positionBits == 32) {
    const float fx = reader.ReadFloat();
    const float fy = reader.ReadFloat();
    const float fz = reader.ReadFloat();
    if (mode != 0) {
      v.placed = true;
      v.position = DecodePositionFloats(fx, fy, fz, encoding);
    }
    return;
  }
  const int fullMode = FullPositionMode(positionBits);
  int extraBits = 0;
  if (mode > fullMode) {
    if (encoding.Projection() != Projection_Spherical || positionBits == 16) {
      throw std::runtime_error(UnknownPositionMode(mode, positionBits));
    }
    extraBits = mode - fullMode;
    mode = fullMode;
  }
  if (mode == 0) return;
  LastReceived& last = v.codes;
  PositionCodes position;
  if (mode < fullMode) {
    const Delta d = ReadPositionDelta(reader, mode, idWord);
    position = {Wrap16(last.lpx + d.x), Wrap16(last.lpy + d.y), Wrap16(last.lpz + d.z)};
  } else {
    position = ReadFullPositionCodes(reader, idWord, positionBits, encoding, extraBits);
  }
  v.placed = true;
  v.position = DecodePositionCodes(position, positionBits, encoding);
  last.lpx = position.x;
  last.lpy = position.y;
  last.lpz = position.z;
}

// --- rotation and scale part ---------------------------------------------------------------------------

struct RotScaleCodes {
  uint16_t rx = 0;
  uint16_t ry = 0;
  uint16_t rz = 0;
  uint16_t scale = 0;
};

struct RotScaleDelta {
  int rx = 0;
  int ry = 0;
  int rz = 0;
  int scale = 0;
};

// The delta forms; deltas the modes do not select are read all the same.
RotScaleDelta ReadRotScaleDelta(PacketReader& reader, ObjectEntryForm form, bool rotation, bool scale) {
  RotScaleDelta d;
  if (form == ObjectEntryForm::NibbleDeltas) {
    const int b0 = reader.ReadByte();
    const int b1 = reader.ReadByte();
    if (!scale) {
      // The middle field is six bits, read so that a value above 15 is value - 32.
      const int dry = (b0 >> 5) | ((b1 >> 5) << 3);
      return {SignExtend(b0 & 0x1F, 5), dry > 15 ? dry - 32 : dry, SignExtend(b1 & 0x1F, 5), 0};
    }
    return {SignExtend(b0 & 0xF, 4), SignExtend(b0 >> 4, 4), SignExtend(b1 & 0xF, 4), SignExtend(b1 >> 4, 4)};
  }
  if (form == ObjectEntryForm::SixBitDeltas) {
    const int b0 = reader.ReadByte();
    const int b1 = reader.ReadByte();
    const int b2 = reader.ReadByte();
    return {SignExtend((b0 & 0xF) | ((b2 & 3) << 4), 6), SignExtend((b0 >> 4) | (((b2 >> 2) & 3) << 4), 6),
            SignExtend((b1 & 0xF) | (((b2 >> 4) & 3) << 4), 6), SignExtend((b1 >> 4) | ((b2 >> 6) << 4), 6)};
  }
  if (rotation) {
    d.rx = static_cast<int8_t>(reader.ReadByte());
    d.ry = static_cast<int8_t>(reader.ReadByte());
    d.rz = static_cast<int8_t>(reader.ReadByte());
  }
  if (scale) d.scale = static_cast<int8_t>(reader.ReadByte());
  return d;
}

// Full codes at Q = 8, 10 or 12.
void ReadRotScaleFullCodes(PacketReader& reader, int rotationBits, bool rotation, bool scale, RotScaleCodes& codes) {
  // Parts that were not sent keep the codes the caller passed in, which are the last received
  // ones.
  if (rotationBits == 8) {
    if (rotation) {
      codes.rx = reader.ReadByte();
      codes.ry = reader.ReadByte();
      codes.rz = reader.ReadByte();
    }
    if (scale) codes.scale = reader.ReadByte();
    return;
  }
  // The byte whose top bits belong to the scale: the last rotation byte, or one of its own.
  int high = 0;
  if (rotation) {
    const int b0 = reader.ReadByte();
    const int b1 = reader.ReadByte();
    const int b2 = reader.ReadByte();
    const int b3 = reader.ReadByte();
    if (rotationBits == 10) {
      codes.rx = static_cast<uint16_t>(b0 + (b3 & 3) * 256);
      codes.ry = static_cast<uint16_t>(b1 + ((b3 >> 2) & 3) * 256);
      codes.rz = static_cast<uint16_t>(b2 + ((b3 >> 4) & 3) * 256);
      high = b3;
    } else {
      // At 12 bits rx with ry, and rz with scale, each fill three bytes, so b4 keeps its high
      // nibble for the scale.
      const int b4 = reader.ReadByte();
      codes.rx = static_cast<uint16_t>(b0 + (b1 & 0xF) * 256);
      codes.ry = static_cast<uint16_t>((b1 >> 4) + b2 * 16);
      codes.rz = static_cast<uint16_t>(b3 + (b4 & 0xF) * 256);
      high = b4;
    }
  }
  if (!scale) return;
  if (!rotation) high = reader.ReadByte();
  const int low = reader.ReadByte();
  // The shared byte holds the high bits at 10 bits but the low nibble at 12: high 0x80 and low 5
  // give 5 + 2 * 256 = 517, while high 0x30 and low 0x12 give 3 + 18 * 16 = 291.
  codes.scale = static_cast<uint16_t>(rotationBits == 10 ? low + (high >> 6) * 256 : (high >> 4) + low * 16);
}

// Q = 8, 10 or 12.
RotationSample RotationFromCodes(const RotScaleCodes& c, int rotationBits, int quaternionEncoding) {
  constexpr int kRebuildW = PredictPosRotScale::kRebuildW;
  if (quaternionEncoding == Quaternion_ArcSin) {
    switch (rotationBits) {
      case 8:
        return {std::sin(BitPacker::Unpack8R(static_cast<uint8_t>(c.rx), HalfPi)),
                std::sin(BitPacker::Unpack8R(static_cast<uint8_t>(c.ry), HalfPi)),
                std::sin(BitPacker::Unpack8R(static_cast<uint8_t>(c.rz), HalfPi)), kRebuildW, false};
      case 10:
        return {std::sin(BitPacker::Unpack10R(c.rx, HalfPi)), std::sin(BitPacker::Unpack10R(c.ry, HalfPi)),
                std::sin(BitPacker::Unpack10R(c.rz, HalfPi)), kRebuildW, false};
      default:
        return {std::sin(BitPacker::Unpack12R(c.rx, HalfPi)), std::sin(BitPacker::Unpack12R(c.ry, HalfPi)),
                std::sin(BitPacker::Unpack12R(c.rz, HalfPi)), kRebuildW, false};
    }
  }
  if (quaternionEncoding == Quaternion_SendSmallest) {
    // The bit above each component: rx and ry name the omitted (largest) slot, rz its sign.
    const int flagBit = rotationBits - 1;
    const int order = 2 * Bit(c.ry, flagBit) + Bit(c.rx, flagBit);
    const bool negative = Bit(c.rz, flagBit) != 0;
    switch (rotationBits) {
      case 8:
        return {BitPacker::Unpack7Qmin(static_cast<uint8_t>(c.rx & 0x7F)),
                BitPacker::Unpack7Qmin(static_cast<uint8_t>(c.ry & 0x7F)),
                BitPacker::Unpack7Qmin(static_cast<uint8_t>(c.rz & 0x7F)), order, negative};
      case 10:
        return {BitPacker::Unpack9Qmin(c.rx & 0x1FF), BitPacker::Unpack9Qmin(c.ry & 0x1FF),
                BitPacker::Unpack9Qmin(c.rz & 0x1FF), order, negative};
      default:
        return {BitPacker::Unpack11Qmin(c.rx & 0x7FF), BitPacker::Unpack11Qmin(c.ry & 0x7FF),
                BitPacker::Unpack11Qmin(c.rz & 0x7FF), order, negative};
    }
  }
  switch (rotationBits) {
    case 8:
      return {BitPacker::Unpack8Q(static_cast<uint8_t>(c.rx)), BitPacker::Unpack8Q(static_cast<uint8_t>(c.ry)),
              BitPacker::Unpack8Q(static_cast<uint8_t>(c.rz)), kRebuildW, false};
    case 10:
      return {BitPacker::Unpack10Q(c.rx), BitPacker::Unpack10Q(c.ry), BitPacker::Unpack10Q(c.rz), kRebuildW, false};
    default:
      return {BitPacker::Unpack12Q(c.rx), BitPacker::Unpack12Q(c.ry), BitPacker::Unpack12Q(c.rz), kRebuildW, false};
  }
}

float DecodeScaleCode(uint16_t code, int rotationBits) {
  switch (rotationBits) {
    case 8: return BitPacker::Unpack8Exclusive(static_cast<uint8_t>(code), 0, BitpackRangeScale);
    case 10: return BitPacker::Unpack10Exclusive(code, 0, BitpackRangeScale);
    default: return BitPacker::Unpack12Exclusive(code, 0, BitpackRangeScale);
  }
}

// A turn about the vertical axis and no scale.
void ReadYawOnly(PacketReader& reader, int rotationBits, int quaternionEncoding, ObjectEntryForm form, EntryValues& v) {
  if (rotationBits == 32) throw std::runtime_error("yaw-only object entry at 32-bit rotations");
  const bool narrow = rotationBits <= 10;
  const uint16_t y = narrow ? reader.ReadByte() : reader.ReadUShort();
  v.rotated = true;
  if (quaternionEncoding == Quaternion_SendSmallest) {
    const float value = narrow ? BitPacker::Unpack8Qmin(static_cast<uint8_t>(y)) : BitPacker::Unpack16Qmin(y);
    // YawOnlyW: the value is w and y is rebuilt; YawOnlyY: the value is y and w is rebuilt.
    const int order = form == ObjectEntryForm::YawOnlyY ? PredictPosRotScale::kRebuildW : PredictPosRotScale::kRebuildY;
    v.rotation = {0, value, 0, order, false};
  } else {
    const float value = narrow ? BitPacker::Unpack8Q(static_cast<uint8_t>(y)) : BitPacker::Unpack16Q(y);
    v.rotation = {0, value, 0, PredictPosRotScale::kRebuildW, false};
  }
  v.yawOnly = true;
  // At 16 bits the record keeps its codes.
  if (rotationBits > 12) return;
  const size_t q = RotationIndex(rotationBits);
  v.codes.lrx = SceneState::rs_zero[q];
  v.codes.lry = y;
  v.codes.lrz = SceneState::rs_zero[q];
  v.yawStoresScaleOne = true;
}

void ReadRotationAndScale(PacketReader& reader, const PacketEncoding& encoding, int rotationMode, int scaleMode,
                          ObjectEntryForm form, EntryValues& v) {
  const int rotationBits = encoding.RotationBits();
  v.rotationAtRest = rotationMode == 0;
  v.scaleAtRest = scaleMode == 0;
  if (form == ObjectEntryForm::YawOnlyW || form == ObjectEntryForm::YawOnlyY) {
    ReadYawOnly(reader, rotationBits, encoding.QuaternionEncoding(), form, v);
    return;
  }
  const bool rotation = rotationMode >= kModeFollows;
  const bool scale = scaleMode >= kModeFollows;
  if (!rotation && !scale) return;
  LastReceived& last = v.codes;
  RotScaleCodes rs{last.lrx, last.lry, last.lrz, last.ls};
  if (form != ObjectEntryForm::FullCodes) {
    const RotScaleDelta d = ReadRotScaleDelta(reader, form, rotation, scale);
    if (rotation) rs = {Wrap16(rs.rx + d.rx), Wrap16(rs.ry + d.ry), Wrap16(rs.rz + d.rz), rs.scale};
    if (scale) rs.scale = Wrap16(rs.scale + d.scale);
  } else if (rotationBits <= 12) {
    ReadRotScaleFullCodes(reader, rotationBits, rotation, scale, rs);
  }
  v.rotated = rotation;
  v.scaled = scale;
  if (rotationBits == 16) {
    if (rotation) {
      const uint16_t x = reader.ReadUShort();
      const uint16_t y = reader.ReadUShort();
      const uint16_t z = reader.ReadUShort();
      v.rotation = {BitPacker::Unpack16Q(x), BitPacker::Unpack16Q(y), BitPacker::Unpack16Q(z)};
    }
    if (scale) v.scale = BitPacker::Unpack16Exclusive(reader.ReadUShort(), 0, BitpackRangeScale);
    return;
  }
  if (rotationBits == 32) {
    if (rotation) {
      const float x = reader.ReadFloat();
      const float y = reader.ReadFloat();
      const float z = reader.ReadFloat();
      v.rotation = {x, y, z};
    }
    if (scale) v.scale = reader.ReadFloat();
    return;
  }
  if (rotation) {
    v.rotation = RotationFromCodes(rs, rotationBits, encoding.QuaternionEncoding());
    last.lrx = rs.rx;
    last.lry = rs.ry;
    last.lrz = rs.rz;
  }
  if (scale) {
    v.scale = DecodeScaleCode(rs.scale, rotationBits);
    last.ls = rs.scale;
  }
}

// --- the avatar ----------------------------------------------------------------------------------------

// Full precision whatever the flags say; the record keeps its codes.
void ReadAvatar(PacketReader& reader, int rotationBits, bool allowScale, EntryValues& v) {
  const float px = reader.ReadFloat();
  const float py = reader.ReadFloat();
  const float pz = reader.ReadFloat();
  v.placed = true;
  v.position = {px, py, pz};
  const bool floats = rotationBits == 32;
  const float rx = floats ? reader.ReadFloat() : BitPacker::Unpack16Q(reader.ReadUShort());
  const float ry = floats ? reader.ReadFloat() : BitPacker::Unpack16Q(reader.ReadUShort());
  const float rz = floats ? reader.ReadFloat() : BitPacker::Unpack16Q(reader.ReadUShort());
  v.rotated = true;
  v.rotation = {rx, ry, rz};
  if (allowScale) {
    v.scaled = true;
    v.scale = floats ? reader.ReadFloat() : BitPacker::Unpack16Exclusive(reader.ReadUShort(), 0, BitpackRangeScale);
  }
}

// --- applying an entry ---------------------------------------------------------------------------------

void Apply(EntryValues& v, int32_t frameCount, int rotationBits, PredictPosRotScale& state, LastReceived& last) {
  state.NewFrame(frameCount);
  if (v.placed) {
    state.NewPos(v.position.x, v.position.y, v.position.z);
  } else {
    state.vel = engine::Vector3::zero();
  }
  if (v.rotated) state.NewRot(v.rotation.x, v.rotation.y, v.rotation.z, v.rotation.order, v.rotation.negative);
  if (v.scaled) state.NewScale(v.scale);
  if (v.yawOnly) {
    if (state.firstFrame) {
      const size_t q = RotationIndex(rotationBits);
      state.lastScale = SceneState::scale_one_f[q];
      state.lastScaleFrame = state.currentFrame;
      if (v.yawStoresScaleOne) v.codes.ls = SceneState::scale_one[q];
    }
    state.scaleVel = 0;
  }
  if (v.rotationAtRest) state.ooSlerpTime = 0;
  if (v.scaleAtRest) state.scaleVel = 0;
  last = v.codes;
}

}  // namespace

// --- the packet's flag bytes ---------------------------------------------------------------------------

int PacketEncoding::PositionBits() const {
  static constexpr int widths[] = {12, 14, 16, 32};
  return widths[bitpackFlags & BitPack_Pos_bitmask];
}

int PacketEncoding::RotationBits() const {
  // The flag values are compared in place without shifting, hence the steps of 4. Zero marks an
  // undefined combination, which Read rejects.
  switch (bitpackFlags & BitPack_RS_bitmask) {
    case 0: return 8;
    case 4: return 10;
    case 8: return 12;
    case 12: return 16;
    case 16: return 32;
    default: return 0;
  }
}

bool PacketEncoding::CompressDelta() const { return (bitpackFlags & BitPack_CompressDelta) != 0; }
int PacketEncoding::Projection() const { return encodingFlags & Projection_bitmask; }
int PacketEncoding::QuaternionEncoding() const { return encodingFlags & Quaternion_bitmask; }
bool PacketEncoding::PackX() const { return (encodingFlags & Projection_Spherical_PackX) != 0; }

// --- the entry -----------------------------------------------------------------------------------------

void ObjectEntryDecoder::Read(PacketReader& reader, uint16_t idWord, const PacketEncoding& encoding, int32_t frameCount,
                              const ObjectEntryTarget& target) {
  const int rotationBits = encoding.RotationBits();
  const bool hasFlags = encoding.CompressDelta();
  const int flags = hasFlags ? reader.ReadByte() : 0;
  if (rotationBits == 0) {
    throw std::runtime_error("rotation precision flags " + std::to_string(encoding.bitpackFlags & BitPack_RS_bitmask) +
                             " are not defined");
  }

  int mode = FullPositionMode(encoding.PositionBits());
  int rotationMode = kModeFollowsWide;
  int scaleMode = target.allowScale ? kModeFollowsWide : 0;
  ObjectEntryForm form = ObjectEntryForm::FullCodes;
  if (hasFlags) {
    mode = flags & 7;
    rotationMode = (flags >> 3) & 3;
    scaleMode = (flags >> 5) & 3;
    form = ObjectEntryFormOf(rotationMode, scaleMode, (flags >> 7) != 0);
  }

  EntryValues values;
  values.codes = target.codes;
  if (target.isAvatar) {
    ReadAvatar(reader, rotationBits, target.allowScale, values);
  } else {
    ReadPosition(reader, idWord, encoding, mode, values);
    ReadRotationAndScale(reader, encoding, rotationMode, scaleMode, form, values);
  }
  // A damaged entry reads zeros: placing the object there, or building the next deltas on them, would
  // carry the damage into later packets.
  if (reader.HasFailedReads()) return;
  Apply(values, frameCount, rotationBits, target.state, target.codes);
}
