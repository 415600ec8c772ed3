/*
 * Turns packed integer fields into floats and floats into packed fields, without keeping any
 * state. Each decoder hands its field to a shared formula helper, so decoders of one kind differ
 * only in their step count. Each encoder scales its value to steps and cuts it to an integer
 * through Low16 or Low8, so a decoded value can lie up to about one step below the original. The
 * unsigned decoders do not mask their input: the caller must pass a field without stray higher
 * bits.
 */
#include "replication/BitPacker.h"

#include <cstdint>

#include "platform/math/Mathf.h"

namespace {

// Single-precision reciprocals of the step counts, each the float nearest to 1/n.
constexpr float K126 = 1.0f / 126.0f;
constexpr float K254 = 1.0f / 254.0f;
constexpr float K255 = 1.0f / 255.0f;
constexpr float K510 = 1.0f / 510.0f;
constexpr float K1022 = 1.0f / 1022.0f;
constexpr float K2046 = 1.0f / 2046.0f;
constexpr float K2047 = 1.0f / 2047.0f;
constexpr float K4094 = 1.0f / 4094.0f;
constexpr float K4095 = 1.0f / 4095.0f;
constexpr float K8191 = 1.0f / 8191.0f;
constexpr float K16382 = 1.0f / 16382.0f;
constexpr float K16383 = 1.0f / 16383.0f;
constexpr float K32767 = 1.0f / 32767.0f;
constexpr float K65534 = 1.0f / 65534.0f;
constexpr float K65535 = 1.0f / 65535.0f;

// Code 51 of an 8-bit field over [0, 10] gives 10 * 51 / 255 = 2.
float MinMax(float code, float min, float max, float k) { return (max - min) * code * k + min; }
// With 8 bits and range 10, code 127 gives 20 * 127 / 254 - 10 = 0, code 254 gives 10 and the
// unused code 255 about 10.08.
float Symmetric(float code, float range, float k) { return (range + range) * code * k - range; }
float Unit(float code, float k) { return (code + code) * k - 1.0f; }
// Spans -1/sqrt(2) to 1/sqrt(2), which bounds each part of a unit quaternion other than its
// largest in magnitude.
float Qmin(float code, float k) { return BitPacker::Root2 * code * k - BitPacker::OO_Root2; }
// The exclusive step is an exact power of two, 2^-bits.
float Exclusive(float code, float min, float max, int bits) {
  // Over [0, 1) with 8 bits the top code gives 255 / 256 = 0.99609375, so max itself is not
  // reached.
  return (max - min) * code * (1.0f / static_cast<float>(1 << bits)) + min;
}

// The low `bits` bits as a two's-complement number.
float SignExtended(uint16_t s, int bits) {
  // For 12 bits the mask is 0xF800: 0x0801 becomes 0xF801 and reads as -2047, while 0x07FF has no
  // masked bit set and stays 2047.
  const auto signAndAbove = static_cast<uint16_t>(0xFFFFu << (bits - 1));
  const auto extended = static_cast<uint16_t>((s & signAndAbove) != 0 ? (s | signAndAbove) : s);
  return static_cast<float>(static_cast<int16_t>(extended));
}

int32_t Truncate(float f) { return engine::Mathf::TruncateToInt(f); }
// Masking wraps negative integers: -1 becomes 65535. In an encoder that does not clamp, a value
// one whole step under min therefore lands on the top code.
uint16_t Low16(float f) { return static_cast<uint16_t>(static_cast<uint32_t>(Truncate(f)) & 0xFFFFu); }
uint8_t Low8(float f) { return static_cast<uint8_t>(static_cast<uint32_t>(Truncate(f)) & 0xFFu); }

// NaN fails both comparisons and passes through unchanged, so the caller's truncation decides its
// code.
float Clamp(float f, float min, float max) {
  if (f < min) return min;
  if (f > max) return max;
  return f;
}

}  // namespace

float BitPacker::Unpack8(uint8_t b, float min, float max) { return MinMax(b, min, max, K255); }
float BitPacker::Unpack12(uint16_t s, float min, float max) { return MinMax(s, min, max, K4095); }
float BitPacker::Unpack14(uint16_t s, float min, float max) { return MinMax(s, min, max, K16383); }
float BitPacker::Unpack15(uint16_t s, float min, float max) { return MinMax(s, min, max, K32767); }
float BitPacker::Unpack16(uint16_t s, float min, float max) { return MinMax(s, min, max, K65535); }

float BitPacker::Unpack8R(uint8_t b, float range) { return Symmetric(b, range, K254); }
float BitPacker::Unpack10R(uint16_t s, float range) { return Symmetric(s, range, K1022); }
float BitPacker::Unpack12R(uint16_t s, float range) { return Symmetric(s, range, K4094); }
float BitPacker::Unpack14R(uint16_t s, float range) { return Symmetric(s, range, K16382); }
float BitPacker::Unpack16R(uint16_t s, float range) { return Symmetric(s, range, K65534); }

float BitPacker::Unpack8Q(uint8_t b) { return Unit(b, K254); }
float BitPacker::Unpack10Q(uint16_t s) { return Unit(s, K1022); }
float BitPacker::Unpack12Q(uint16_t s) { return Unit(s, K4094); }
float BitPacker::Unpack16Q(uint16_t s) { return Unit(s, K65534); }

// The code 0x800 is -2048 while the divisor is 2047, so it decodes slightly below -range.
float BitPacker::Unpack12Signed(uint16_t s, float range) { return SignExtended(s, 12) * range * K2047; }
float BitPacker::Unpack14Signed(uint16_t s, float range) { return SignExtended(s, 14) * range * K8191; }
float BitPacker::Unpack15Signed(uint16_t s, float range) { return SignExtended(s, 15) * range * K16383; }
float BitPacker::Unpack16Signed(uint16_t s, float range) { return SignExtended(s, 16) * range * K32767; }

float BitPacker::Unpack8Exclusive(uint8_t b, float min, float max) { return Exclusive(b, min, max, 8); }
float BitPacker::Unpack10Exclusive(uint16_t s, float min, float max) { return Exclusive(s, min, max, 10); }
float BitPacker::Unpack12Exclusive(uint16_t s, float min, float max) { return Exclusive(s, min, max, 12); }
float BitPacker::Unpack14Exclusive(uint16_t s, float min, float max) { return Exclusive(s, min, max, 14); }
float BitPacker::Unpack15Exclusive(uint16_t s, float min, float max) { return Exclusive(s, min, max, 15); }
float BitPacker::Unpack16Exclusive(uint16_t s, float min, float max) { return Exclusive(s, min, max, 16); }

float BitPacker::Unpack7Qmin(uint8_t b) { return Qmin(b, K126); }
float BitPacker::Unpack8Qmin(uint8_t b) { return Qmin(b, K254); }
float BitPacker::Unpack9Qmin(uint16_t s) { return Qmin(s, K510); }
float BitPacker::Unpack11Qmin(uint16_t s) { return Qmin(s, K2046); }
float BitPacker::Unpack16Qmin(uint16_t s) { return Qmin(s, K65534); }

// Over [0, 10] the value 5 gives 32767.5, which is cut to 32767.
uint16_t BitPacker::Pack16(float f, float min, float max) {
  return Low16((Clamp(f, min, max) - min) * 65535.0f / (max - min));
}

// Multiplying by a rounded reciprocal can land on the other side of a step boundary than dividing
// does, so swapping the two overloads can change a code by one.
uint16_t BitPacker::Pack16(float f, float min, float max, float oo_max_minis_min) {
  return Low16((Clamp(f, min, max) - min) * 65535.0f * oo_max_minis_min);
}

// At f = max the product is 65536, whose low 16 bits are 0, so it would decode as min.
uint16_t BitPacker::Pack16Exclusive(float f, float min, float max) { return Low16((f - min) * 65536.0f / (max - min)); }

uint16_t BitPacker::Pack16Q(float f) {
  if (f < -1.0f) return 0;
  if (f > 1.0f) f = 1.0f;
  // The value 0.5 gives 1.5 * 65534 * 0.5 = 49150.5, cut to 49150, which decodes to about 0.49998.
  return Low16((f + 1.0f) * 65534.0f * 0.5f);
}

uint16_t BitPacker::Pack12(float f, float min, float max, float oo_max_minis_min) {
  return Low16((Clamp(f, min, max) - min) * 4095.0f * oo_max_minis_min);
}

uint16_t BitPacker::Pack12Exclusive(float f, float min, float max) {
  // The code 4096 for f = max needs a thirteenth bit; a caller that stores only 12 bits has to
  // keep f below max.
  return Low16((Clamp(f, min, max) - min) * 4096.0f / (max - min));
}

uint16_t BitPacker::Pack10Exclusive(float f, float min, float max) { return Low16((f - min) * 1024.0f / (max - min)); }

uint8_t BitPacker::Pack8(float f, float min, float max) {
  if (f <= min) return 0;
  if (f >= max) return 255;
  return Low8((f - min) * 255.0f / (max - min));
}

uint8_t BitPacker::Pack8(float f, float min, float max, float oo_max_minis_min) {
  if (f <= min) return 0;
  // With a rounded reciprocal the product at max could be cut to 254, so the end code is returned
  // directly.
  if (f >= max) return 255;
  return Low8((f - min) * 255.0f * oo_max_minis_min);
}

uint8_t BitPacker::Pack8R(float f, float range, float oo_max_minis_min) {
  if (f <= -range) return 0;
  if (f >= range) return 254;
  // With range 10 and the reciprocal 0.05, zero gives 10 * 254 * 0.05 = 127, the middle code.
  return Low8((f + range) * 254.0f * oo_max_minis_min);
}

// Over [0, 1) the value 0.5 gives 128, while 1 would give 256 and wrap to 0.
uint8_t BitPacker::Pack8Exclusive(float f, float min, float max) { return Low8((f - min) * 256.0f / (max - min)); }
