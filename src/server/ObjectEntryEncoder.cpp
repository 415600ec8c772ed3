#include "server/ObjectEntryEncoder.h"

// Sections: quantisers for every width the entry uses; the position codes in each projection; the
// position part (deltas, full codes, spherical extra yaw bits, floats); the rotation and scale part
// (deltas, full codes, yaw-only); the avatar; the entry as a whole.
//
// Every code follows the client decoder's formula with the step count of its width; values are scaled by
// the step count and truncated toward zero, as the shared quantisers do (the scale factor is formed first,
// so the three components of a vector share one division).

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "platform/math/Vector4.h"
#include "replication/BitPacker.h"
#include "replication/Mathq.h"
#include "replication/ObjectEntryForm.h"
#include "replication/SceneState.h"

namespace devserver {
namespace {

constexpr float PositionRange = SceneState::BitpackRangePosition;
constexpr float ScaleRange = SceneState::BitpackRangeScale;
// The decoder's single-precision constants.
constexpr float TwoPi = 6.2831855f;
constexpr float HalfPi = 1.5707964f;
// A yaw-only entry drops x and z; only a rotation whose x and z are below this is sent that way.
constexpr float YawOnlyTolerance = 1e-4f;
// Moving ids are 0..4094.
constexpr size_t ClientEncodingStateIds = 4095;

// --- quantisers ----------------------------------------------------------------------------------------

int Truncate(float f) {
  // NaN and values beyond the int range count as 0; every caller clamps afterwards.
  if (!(f > -2147483648.0f && f < 2147483648.0f)) return 0;
  return static_cast<int>(f);
}

int ClampCode(int code, int lo, int hi) { return std::clamp(code, lo, hi); }

// [-range, +range] in 2^bits - 2 steps (the R and Q decoders).
uint16_t PackSymmetric(float v, float range, int bits) {
  const int steps = (1 << bits) - 2;
  const float f = std::clamp(v, -range, range);
  return static_cast<uint16_t>(
      ClampCode(Truncate((f + range) * (static_cast<float>(steps) / (range + range))), 0, steps));
}

// [0, max] in 2^bits - 1 steps (the min/max decoders with min 0).
uint16_t PackUnit(float v, float max, int bits) {
  const int steps = (1 << bits) - 1;
  const float f = std::clamp(v, 0.0f, max);
  return static_cast<uint16_t>(ClampCode(Truncate(f * (static_cast<float>(steps) / max)), 0, steps));
}

// [-range, +range] as a bits-wide two's-complement field (the Signed decoders).
uint16_t PackSigned(float v, float range, int bits) {
  const int limit = (1 << (bits - 1)) - 1;
  const int x = ClampCode(Truncate(v * (static_cast<float>(limit) / range)), -limit, limit);
  return static_cast<uint16_t>(x & ((1 << bits) - 1));
}

// [0, max) in 2^bits steps; max itself wraps to code 0, the same point on a circle or the top of a range.
uint16_t PackExclusive(float v, float max, int bits) {
  const int steps = 1 << bits;
  const int code = Truncate(v * (static_cast<float>(steps) / max));
  return static_cast<uint16_t>(ClampCode(code, 0, steps) & (steps - 1));
}

// A scale in [0, 16): values at or above the top keep the largest code instead of wrapping to 0.
uint16_t PackScale(float scale, int bits) {
  const int steps = 1 << bits;
  const int code = Truncate(std::max(scale, 0.0f) * (static_cast<float>(steps) / ScaleRange));
  return static_cast<uint16_t>(ClampCode(code, 0, steps - 1));
}

// [-1/sqrt 2, +1/sqrt 2] in 2^bits - 2 steps (the Qmin decoders).
uint16_t PackQmin(float v, int bits) {
  const int steps = (1 << bits) - 2;
  const float f = std::clamp(v, -BitPacker::OO_Root2, BitPacker::OO_Root2);
  return static_cast<uint16_t>(
      ClampCode(Truncate((f + BitPacker::OO_Root2) * (static_cast<float>(steps) / BitPacker::Root2)), 0, steps));
}

int SignExtend(int value, int bits) {
  const int field = value & ((1 << bits) - 1);
  return (field & (1 << (bits - 1))) != 0 ? field - (1 << bits) : field;
}

bool Fits(int value, int bits) { return value >= -(1 << (bits - 1)) && value < (1 << (bits - 1)); }

size_t RotationIndex(int rotationBits) {
  switch (rotationBits) {
    case 8: return 0;
    case 10: return 1;
    case 12: return 2;
    default: return 3;
  }
}

// --- the packet's widths -------------------------------------------------------------------------------

struct Layout {
  int positionBits = 12;
  int rotationBits = 8;
  int projection = 0;
  int quaternion = 0;
  bool packX = false;
  bool flags = false;
  int fullMode = 4;
};

Layout LayoutOf(const EntryEncoding& e) {
  static constexpr int positionWidths[] = {12, 14, 16, 32};
  Layout l;
  l.positionBits = positionWidths[e.bitpackFlags & SceneState::BitPack_Pos_bitmask];
  switch (e.bitpackFlags & SceneState::BitPack_RS_bitmask) {
    case SceneState::BitPack_RS_8bit: l.rotationBits = 8; break;
    case SceneState::BitPack_RS_10bit: l.rotationBits = 10; break;
    case SceneState::BitPack_RS_12bit: l.rotationBits = 12; break;
    case SceneState::BitPack_RS_16bit: l.rotationBits = 16; break;
    default: l.rotationBits = 32; break;
  }
  l.projection = e.encodingFlags & SceneState::Projection_bitmask;
  l.quaternion = e.encodingFlags & SceneState::Quaternion_bitmask;
  l.packX = (e.encodingFlags & SceneState::Projection_Spherical_PackX) != 0;
  l.flags = (e.bitpackFlags & SceneState::BitPack_CompressDelta) != 0;
  l.fullMode = l.positionBits == 12 ? 4 : l.positionBits == 14 ? 5 : l.positionBits == 16 ? 6 : 7;
  return l;
}

// --- position codes ------------------------------------------------------------------------------------

// Widths of the codes the client stores in each projection: for spherical positions the horizontal
// angle, the signed sine of the elevation and the mapped distance differ in width.
struct CodeWidths {
  int x;
  int y;
  int z;
};

CodeWidths SphericalWidths(const Layout& l) {
  if (l.positionBits == 12) return {l.packX ? 14 : 12, 12, 12};
  if (l.positionBits == 14) return l.packX ? CodeWidths{16, 15, 15} : CodeWidths{15, 14, 15};
  return {16, 16, 16};
}

struct Point {
  float x;
  float y;
  float z;
};

// Inverse of the decoder's per-axis map: an offset of +-D becomes +-s.
float ForwardMap(float offset, const EntryEncoding& e) {
  const float k = e.sphericalK;
  if (k == 0) return offset / e.clipDistance;
  return offset / (std::fabs(offset) + k);
}

float MappedDistance(float d, const EntryEncoding& e) {
  return e.sphericalK == 0 ? d / e.clipDistance : d / (d + e.sphericalK);
}

// The position in the projection's own coordinates, before quantising: the floats of W = 32, or the
// values the codes stand for. False when the projection cannot place the point.
bool ProjectedValues(const engine::Vector3& p, const EntryEncoding& e, const Layout& l, Point& out) {
  const engine::Vector3 rel = p - e.origin;
  switch (l.projection) {
    case SceneState::Projection_Origin:
      out = {rel.x, rel.y, rel.z};
      return l.positionBits == 32 || (std::fabs(rel.x) <= PositionRange && std::fabs(rel.y) <= PositionRange &&
                                      std::fabs(rel.z) <= PositionRange);
    case SceneState::Projection_OriginInverse:
      out = {ForwardMap(rel.x, e), ForwardMap(rel.y, e), ForwardMap(rel.z, e)};
      if (l.positionBits == 32) out = {out.x / e.rangeFactor, out.y / e.rangeFactor, out.z / e.rangeFactor};
      return true;
    case SceneState::Projection_NDC: {
      const engine::Vector4 h = e.viewProjection * engine::Vector4(p.x, p.y, p.z, 1.0f);
      if (!(h.w > 0)) return false;
      out = {h.x / h.w, h.y / h.w, h.z / h.w};
      if (l.positionBits == 32) return true;
      // Codes carry depths in [0, 1] only; nearer points sit on that plane, farther ones on the far plane.
      out.z = std::clamp(out.z, 0.0f, 1.0f);
      return std::fabs(out.x) <= 1 && std::fabs(out.y) <= 1;
    }
    default: {
      const float d = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
      float yaw = std::atan2(rel.x, rel.z);
      if (yaw < 0) yaw += TwoPi;
      const float sine = d > 0 ? std::clamp(rel.y / d, -1.0f, 1.0f) : 0.0f;
      out = {yaw, sine, MappedDistance(d, e)};
      if (l.positionBits == 32) out.z /= e.rangeFactor;
      return true;
    }
  }
}

// The codes the client should end up with, in the full width it decodes (spherical x before the wire
// split into a field and extra bits).
void PositionCodes(const Point& v, const EntryEncoding& e, const Layout& l, uint16_t codes[3]) {
  const int w = l.positionBits;
  switch (l.projection) {
    case SceneState::Projection_Origin:
      for (int i = 0; i < 3; ++i) codes[i] = PackSymmetric((&v.x)[i], PositionRange, w);
      return;
    case SceneState::Projection_OriginInverse:
      for (int i = 0; i < 3; ++i) codes[i] = PackSymmetric((&v.x)[i], e.rangeFactor, w);
      return;
    case SceneState::Projection_NDC:
      codes[0] = PackSymmetric(v.x, 1, w);
      codes[1] = PackSymmetric(v.y, 1, w);
      codes[2] = PackUnit(v.z, 1, w);
      return;
    default: {
      const CodeWidths widths = SphericalWidths(l);
      codes[0] = PackExclusive(v.x, TwoPi, widths.x);
      codes[1] = PackSigned(v.y, 1, widths.y);
      codes[2] = PackUnit(v.z, e.rangeFactor, widths.z);
      return;
    }
  }
}

// --- position part -------------------------------------------------------------------------------------

// Bytes of one entry, written straight into the packet when it has room for the longest entry.
struct EntryBytes {
  uint8_t* bytes;
  size_t length = 0;
  void Byte(int b) { bytes[length++] = static_cast<uint8_t>(b & 0xFF); }
  void UShort(int v) {
    Byte(v);
    Byte(v >> 8);
  }
  void Float(float f) {
    const uint32_t u = std::bit_cast<uint32_t>(f);
    for (int i = 0; i < 4; ++i) Byte(static_cast<int>(u >> (8 * i)));
  }
};

// The smallest delta mode that carries d at this width, or 0 when only full codes will do.
int DeltaMode(const int d[3], int positionBits) {
  if (Fits(d[0], 4) && Fits(d[1], 4) && Fits(d[2], 4)) return 1;
  if (Fits(d[0], 7) && Fits(d[1], 7) && Fits(d[2], 6)) return 2;
  if (Fits(d[0], 9) && Fits(d[1], 9) && Fits(d[2], 10)) return 3;
  if (positionBits >= 14 && Fits(d[0], 12) && Fits(d[1], 12) && Fits(d[2], 12)) return 4;
  if (positionBits == 16 && Fits(d[0], 14) && Fits(d[1], 14) && Fits(d[2], 14)) return 5;
  return 0;
}

// Writes the delta bytes; returns hb, the id word's top four bits.
int WritePositionDelta(EntryBytes& out, int mode, const int d[3]) {
  const int dx = d[0];
  const int dy = d[1];
  const int dz = d[2];
  switch (mode) {
    case 1: out.Byte((dx & 0xF) | ((dy & 0xF) << 4)); return dz & 0xF;
    case 2:
      out.Byte((dx & 0x7F) | ((dy & 1) << 7));
      out.Byte(((dy >> 1) & 0x3F) | (((dz >> 4) & 3) << 6));
      return dz & 0xF;
    case 3:
      out.Byte(dx);
      out.Byte(dy);
      out.Byte(dz);
      return ((dz >> 8) & 3) | (((dx >> 8) & 1) << 2) | (((dy >> 8) & 1) << 3);
    default:
      out.Byte(dx);
      out.Byte(((dx >> 8) & 0xF) | ((dy & 0xF) << 4));
      out.Byte(dy >> 4);
      out.Byte(dz >> 4);
      if (mode == 5) out.Byte(((dx >> 12) & 3) | (((dy >> 12) & 3) << 2) | (((dz >> 12) & 3) << 4));
      return dz & 0xF;
  }
}

// Full codes; `stored` becomes what the client keeps (spherical x loses the yaw bits that did not fit).
// Returns the mode (Pf plus the extra yaw bits) and sets hb.
int WriteFullPosition(EntryBytes& out, const uint16_t target[3], const Layout& l, bool extraBitsAllowed,
                      uint16_t stored[3], int& hb) {
  stored[0] = target[0];
  stored[1] = target[1];
  stored[2] = target[2];
  hb = 0;
  if (l.positionBits == 16) {
    out.UShort(target[0]);
    out.UShort(target[1]);
    out.UShort(target[2]);
    return l.fullMode;
  }
  int x = target[0];
  int y = target[1];
  const int z = target[2];
  int extra = 0;
  const bool spherical = l.projection == SceneState::Projection_Spherical;
  if (spherical && l.packX) {
    // The two low yaw bits ride in the elevation field when the elevation has room to spare.
    const int yWidth = SphericalWidths(l).y;
    const int elevation = SignExtend(y, yWidth);
    const int low = x & 3;
    if (extraBitsAllowed && Fits(elevation, yWidth - 2)) {
      extra = 2;
      y = ((elevation << 2) | low) & ((1 << yWidth) - 1);
    } else if (extraBitsAllowed && Fits(elevation, yWidth - 1)) {
      extra = 1;
      y = ((elevation << 1) | (low >> 1)) & ((1 << yWidth) - 1);
    }
    stored[0] = static_cast<uint16_t>(extra == 2 ? x : extra == 1 ? (x & ~1) : (x & ~3));
    x >>= 2;
  }
  out.Byte(x);
  out.Byte(((x >> 8) & 0xF) | ((y & 0xF) << 4));
  out.Byte(y >> 4);
  out.Byte(z);
  hb = (z >> 8) & 0xF;
  if (l.positionBits == 14) {
    if (!spherical) {
      out.Byte(((x >> 12) & 3) | (((y >> 12) & 3) << 2) | (((z >> 12) & 0xF) << 4));
    } else if (!l.packX) {
      out.Byte(((x >> 12) & 7) | (((y >> 12) & 3) << 3) | (((z >> 12) & 7) << 5));
    } else {
      out.Byte(((x >> 12) & 3) | (((y >> 12) & 7) << 2) | (((z >> 12) & 7) << 5));
    }
  }
  return l.fullMode + extra;
}

// --- rotation and scale part ---------------------------------------------------------------------------

// Unit length and w >= 0: the decoder rebuilds a non-negative w from x, y and z. Components by index.
struct Rotation {
  float c[4];
  float x() const { return c[0]; }
  float y() const { return c[1]; }
  float z() const { return c[2]; }
  float w() const { return c[3]; }
};

Rotation Canonical(const engine::Quaternion& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(length > 0) || !std::isfinite(length)) return {{0, 0, 0, 1}};
  const float scale = (q.w < 0 ? -1.0f : 1.0f) / length;
  return {{q.x * scale, q.y * scale, q.z * scale, q.w * scale}};
}

// Rotation codes at Q = 8, 10, 12 or (for the whole values of Q = 16 and 32, used to notice change) 16.
void RotationCodes(const Rotation& q, int rotationBits, int quaternion, uint16_t codes[3]) {
  if (rotationBits >= 16) {
    for (int i = 0; i < 3; ++i) codes[i] = BitPacker::Pack16Q(q.c[i]);
    return;
  }
  if (quaternion == SceneState::Quaternion_ArcSin) {
    for (int i = 0; i < 3; ++i)
      codes[i] = PackSymmetric(std::asin(std::clamp(q.c[i], -1.0f, 1.0f)), HalfPi, rotationBits);
    return;
  }
  if (quaternion == SceneState::Quaternion_SendSmallest) {
    int largest = 0;
    for (int i = 1; i < 4; ++i) {
      if (std::fabs(q.c[i]) > std::fabs(q.c[largest])) largest = i;
    }
    // The omitted slot carries w; the flag bits above the values name the slot and its sign.
    float sent[3] = {q.x(), q.y(), q.z()};
    if (largest < 3) sent[largest] = q.w();
    const int flagBit = 1 << (rotationBits - 1);
    for (int i = 0; i < 3; ++i) codes[i] = PackQmin(sent[i], rotationBits - 1);
    if ((largest & 1) != 0) codes[0] = static_cast<uint16_t>(codes[0] | flagBit);
    if ((largest & 2) != 0) codes[1] = static_cast<uint16_t>(codes[1] | flagBit);
    if (q.c[largest] < 0) codes[2] = static_cast<uint16_t>(codes[2] | flagBit);
    return;
  }
  for (int i = 0; i < 3; ++i) codes[i] = PackSymmetric(q.c[i], 1, rotationBits);
}

void WriteFullRotScaleCodes(EntryBytes& out, int rotationBits, bool rotation, bool scale, const uint16_t r[3],
                            uint16_t s) {
  if (rotationBits == 8) {
    if (rotation) {
      out.Byte(r[0]);
      out.Byte(r[1]);
      out.Byte(r[2]);
    }
    if (scale) out.Byte(s);
    return;
  }
  if (rotationBits == 10) {
    const int high = scale ? ((s >> 8) & 3) << 6 : 0;
    if (rotation) {
      out.Byte(r[0]);
      out.Byte(r[1]);
      out.Byte(r[2]);
      out.Byte(((r[0] >> 8) & 3) | (((r[1] >> 8) & 3) << 2) | (((r[2] >> 8) & 3) << 4) | high);
    } else if (scale) {
      out.Byte(high);
    }
    if (scale) out.Byte(s);
    return;
  }
  const int high = scale ? (s & 0xF) << 4 : 0;
  if (rotation) {
    out.Byte(r[0]);
    out.Byte(((r[0] >> 8) & 0xF) | ((r[1] & 0xF) << 4));
    out.Byte(r[1] >> 4);
    out.Byte(r[2]);
    out.Byte(((r[2] >> 8) & 0xF) | high);
  } else if (scale) {
    out.Byte(high);
  }
  if (scale) out.Byte(s >> 4);
}

// The flag byte's rotation mode, scale mode and wide bit; they select the form the bytes are written in.
struct RotScalePlan {
  int rotationMode = 0;
  int scaleMode = 0;
  bool wide = false;
  ObjectEntryForm Form() const { return ObjectEntryFormOf(rotationMode, scaleMode, wide); }
  uint8_t FlagByte(int positionMode) const {
    return static_cast<uint8_t>(positionMode | (rotationMode << 3) | (scaleMode << 5) | (wide ? 0x80 : 0));
  }
};

// The smallest delta form for the rotation deltas r and the scale delta s (zeros for what does not
// follow); false when only full codes will do.
bool PlanRotScaleDelta(bool rotation, bool scale, const int r[3], int s, RotScalePlan& plan) {
  auto all = [&](int bits) { return Fits(r[0], bits) && Fits(r[1], bits) && Fits(r[2], bits) && Fits(s, bits); };
  const int rMode = rotation ? kModeFollows : 0;
  const int sMode = scale ? kModeFollows : 0;
  if ((!scale && all(5)) || (scale && all(4))) {
    plan = {rMode, sMode, false};
  } else if (all(6)) {
    plan = {rMode, sMode, true};
  } else if (all(8)) {
    // Byte deltas: exactly one of the modes selects the wider forms.
    plan = rotation ? RotScalePlan{kModeFollowsWide, sMode, false} : RotScalePlan{0, kModeFollowsWide, false};
  } else {
    return false;
  }
  return true;
}

// The delta forms. The middle rotation delta of the nibble form without scale is five-bit two's
// complement with the sixth bit clear: the client reads a value above 15 as value - 32.
void WriteRotScaleDelta(EntryBytes& out, ObjectEntryForm form, bool rotation, bool scale, const int r[3], int s) {
  switch (form) {
    case ObjectEntryForm::NibbleDeltas:
      if (!scale) {
        out.Byte((r[0] & 0x1F) | ((r[1] & 7) << 5));
        out.Byte((r[2] & 0x1F) | (((r[1] >> 3) & 3) << 5));
      } else {
        out.Byte((r[0] & 0xF) | ((r[1] & 0xF) << 4));
        out.Byte((r[2] & 0xF) | ((s & 0xF) << 4));
      }
      return;
    case ObjectEntryForm::SixBitDeltas:
      out.Byte((r[0] & 0xF) | ((r[1] & 0xF) << 4));
      out.Byte((r[2] & 0xF) | ((s & 0xF) << 4));
      out.Byte(((r[0] >> 4) & 3) | (((r[1] >> 4) & 3) << 2) | (((r[2] >> 4) & 3) << 4) | (((s >> 4) & 3) << 6));
      return;
    default:
      if (rotation) {
        out.Byte(r[0]);
        out.Byte(r[1]);
        out.Byte(r[2]);
      }
      if (scale) out.Byte(s);
      return;
  }
}

// Full codes (Q <= 12) or nothing before the whole values (Q >= 16).
RotScalePlan FullPlan(bool rotation, bool scale) {
  return rotation ? RotScalePlan{kModeFollowsWide, scale ? kModeFollows : 0, true}
                  : RotScalePlan{0, kModeFollowsWide, true};
}

void WriteWholeValues(EntryBytes& out, int rotationBits, bool rotation, bool scale, const Rotation& q,
                      float scaleValue) {
  if (rotationBits == 16) {
    if (rotation) {
      for (int i = 0; i < 3; ++i) out.UShort(BitPacker::Pack16Q(q.c[i]));
    }
    if (scale) out.UShort(PackScale(scaleValue, 16));
  } else if (rotationBits == 32) {
    if (rotation) {
      out.Float(q.x());
      out.Float(q.y());
      out.Float(q.z());
    }
    if (scale) out.Float(scaleValue);
  }
}

bool IsYawOnly(const Rotation& q) { return std::fabs(q.x()) < YawOnlyTolerance && std::fabs(q.z()) < YawOnlyTolerance; }

// The plan of a yaw-only entry. Smallest-three sends the smaller of y and w: YawOnlyW when y is the
// larger, so that the client rebuilds it; every other encoding sends y.
RotScalePlan YawPlan(const Rotation& q, int quaternion) {
  const bool sendW = quaternion == SceneState::Quaternion_SendSmallest && std::fabs(q.y()) > std::fabs(q.w());
  return {kModeFollowsWide, kModeFollowsWide, !sendW};
}

// The one code of a yaw-only entry in `form`.
uint16_t YawCode(const Rotation& q, int rotationBits, int quaternion, ObjectEntryForm form) {
  const bool narrow = rotationBits <= 10;
  const int bits = narrow ? 8 : 16;
  if (quaternion != SceneState::Quaternion_SendSmallest) return PackSymmetric(q.y(), 1, bits);
  // The rebuilt y is never negative: a negative y negates the whole quaternion, the same rotation.
  if (form == ObjectEntryForm::YawOnlyW) return PackQmin(q.y() < 0 ? -q.w() : q.w(), bits);
  return PackQmin(q.y(), bits);
}

// --- the avatar ----------------------------------------------------------------------------------------

void WriteAvatar(EntryBytes& out, const ObjectSnapshot& object, const Layout& l) {
  const Rotation q = Canonical(object.rotation);
  out.Float(object.position.x);
  out.Float(object.position.y);
  out.Float(object.position.z);
  const bool floats = l.rotationBits == 32;
  for (int i = 0; i < 3; ++i) {
    if (floats) {
      out.Float(q.c[i]);
    } else {
      out.UShort(BitPacker::Pack16Q(q.c[i]));
    }
  }
  if (object.scalable) {
    if (floats) {
      out.Float(object.scale);
    } else {
      out.UShort(PackScale(object.scale, 16));
    }
  }
}

}  // namespace

// --- the entry -----------------------------------------------------------------------------------------

namespace {

size_t WriteEntry(uint8_t* destination, const ObjectSnapshot& object, bool isAvatar, const EntryEncoding& encoding,
                  const LastReceived* known, LastReceived& stored) {
  const Layout l = LayoutOf(encoding);
  stored = known != nullptr ? *known : LastReceived{};
  EntryBytes body{destination};
  // 4095 and above would collide with the end marker or another id.
  if (object.id < 0 || object.id >= static_cast<int16_t>(ClientEncodingStateIds)) return 0;
  const auto id = static_cast<uint16_t>(object.id);

  if (isAvatar) {
    // The flag byte is read and ignored; it says "full values" for anyone reading a capture.
    body.UShort(id);
    if (l.flags) body.Byte(FullPlan(true, object.scalable).FlagByte(l.fullMode));
    WriteAvatar(body, object, l);
    return body.length;
  }

  Point values{};
  if (!ProjectedValues(object.position, encoding, l, values)) return 0;
  // Deltas and "unchanged" need a flag byte and the client's codes.
  const LastReceived* base = l.flags ? known : nullptr;

  // Position part, after room for the id word and the flag byte.
  int mode = l.fullMode;
  int hb = 0;
  body.length = l.flags ? 3 : 2;
  if (l.positionBits == 32) {
    body.Float(values.x);
    body.Float(values.y);
    body.Float(values.z);
  } else {
    uint16_t target[3];
    PositionCodes(values, encoding, l, target);
    uint16_t codes[3] = {target[0], target[1], target[2]};
    if (base != nullptr) {
      const int d[3] = {target[0] - base->lpx, target[1] - base->lpy, target[2] - base->lpz};
      if (d[0] == 0 && d[1] == 0 && d[2] == 0) {
        mode = 0;
      } else {
        const int deltaMode = DeltaMode(d, l.positionBits);
        if (deltaMode != 0) {
          mode = deltaMode;
          hb = WritePositionDelta(body, deltaMode, d);
        }
      }
    }
    if (mode == l.fullMode) mode = WriteFullPosition(body, target, l, l.flags, codes, hb);
    stored.lpx = codes[0];
    stored.lpy = codes[1];
    stored.lpz = codes[2];
  }

  // Rotation and scale part.
  const Rotation q = Canonical(object.rotation);
  const size_t qi = RotationIndex(l.rotationBits);
  const bool yawRequested = (encoding.encodingFlags & SceneState::Quaternion_Y_Only) != 0;
  const uint16_t scaleOne = SceneState::scale_one[qi];
  const uint16_t scaleCode = l.rotationBits <= 16 ? PackScale(object.scale, std::min(l.rotationBits, 16)) : 0;
  // A yaw-only entry carries no scale: it suits an object whose scale is 1 on both sides (or none).
  // A scalable object's first entry is a full one, which gives the client its scale code.
  const bool scaleIsOne = !object.scalable || (scaleCode == scaleOne && base != nullptr && base->ls == scaleOne);
  const bool yawOnly = l.flags && yawRequested && object.yawOnly && l.rotationBits <= 16 && IsYawOnly(q) && scaleIsOne;

  RotScalePlan plan;
  if (yawOnly) {
    const RotScalePlan yaw = YawPlan(q, l.quaternion);
    const uint16_t y = YawCode(q, l.rotationBits, l.quaternion, yaw.Form());
    const uint16_t zero = SceneState::rs_zero[qi];
    // At Q = 16 the client keeps its codes; these are only ours, to notice change.
    const bool unchanged = base != nullptr && base->lrx == zero && base->lry == y && base->lrz == zero;
    if (!unchanged) {
      plan = yaw;
      if (l.rotationBits <= 10) {
        body.Byte(y);
      } else {
        body.UShort(y);
      }
      stored.lrx = zero;
      stored.lry = y;
      stored.lrz = zero;
      if (base == nullptr) stored.ls = scaleOne;
    }
  } else {
    uint16_t r[3];
    RotationCodes(q, l.rotationBits, l.quaternion, r);
    const bool rotation = base == nullptr || r[0] != base->lrx || r[1] != base->lry || r[2] != base->lrz;
    const bool scale = object.scalable && (base == nullptr || l.rotationBits == 32 || scaleCode != base->ls);
    bool done = !rotation && !scale;
    if (!done && base != nullptr && l.rotationBits <= 12) {
      const int dr[3] = {rotation ? r[0] - base->lrx : 0, rotation ? r[1] - base->lry : 0,
                         rotation ? r[2] - base->lrz : 0};
      const int ds = scale ? scaleCode - base->ls : 0;
      done = PlanRotScaleDelta(rotation, scale, dr, ds, plan);
      if (done) WriteRotScaleDelta(body, plan.Form(), rotation, scale, dr, ds);
    }
    if (!done) {
      plan = FullPlan(rotation, scale);
      if (l.rotationBits <= 12) {
        WriteFullRotScaleCodes(body, l.rotationBits, rotation, scale, r, scaleCode);
      } else {
        WriteWholeValues(body, l.rotationBits, rotation, scale, q, object.scale);
      }
    }
    // Q = 32 keeps the 16-bit codes only to notice change; the client stores none at 16 or 32.
    if (rotation) {
      stored.lrx = r[0];
      stored.lry = r[1];
      stored.lrz = r[2];
    }
    if (scale) stored.ls = scaleCode;
  }

  const auto idWord = static_cast<uint16_t>(id | (hb << 12));
  body.bytes[0] = static_cast<uint8_t>(idWord & 0xFF);
  body.bytes[1] = static_cast<uint8_t>(idWord >> 8);
  if (l.flags) {
    body.bytes[2] = plan.FlagByte(mode);
  }
  return body.length;
}

}  // namespace

size_t ObjectEntryEncoder::Write(std::span<uint8_t> out, const ObjectSnapshot& object, bool isAvatar,
                                 const EntryEncoding& encoding, const LastReceived* known, LastReceived& stored) {
  if (out.size() >= MaxEntryBytes) return WriteEntry(out.data(), object, isAvatar, encoding, known, stored);
  std::array<uint8_t, MaxEntryBytes> scratch;
  const size_t length = WriteEntry(scratch.data(), object, isAvatar, encoding, known, stored);
  if (length > out.size()) return 0;
  std::copy_n(scratch.begin(), length, out.begin());
  return length;
}

}  // namespace devserver
