#pragma once
// The fixed-point fields of the wire: every packed number of the state packet and of the client's own
// packets goes through these members. The server encodes with the same formulas, so the denominators, the
// order of the single-precision operations, the clamps and the truncations are all part of the protocol.
//
// Decoders widen the field to float, multiply by a stored single-precision reciprocal (never divide) and
// offset, evaluated left to right as written beside each group:
//   min/max:   (max - min) * s * K + min              K = 1/(2^N - 1)
//   R:         (range + range) * s * K - range        K = 1/(2^N - 2): the middle code is zero
//   Q:         (s + s) * K - 1                        R with range 1
//   Signed:    x * range * K, x = s sign-extended     K = 1/(2^(N-1) - 1)
//   Exclusive: (max - min) * s * 2^-N + min           [min, max) in 2^N steps
//   Qmin:      Root2 * s * K - OO_Root2               K = 1/(2^N - 2): the three smallest quaternion parts
// Encoders scale by the step count and truncate toward zero; the result is the low 8 or 16 bits of that
// integer (NaN, or a value beyond the 32-bit range, truncates to int min, whose low bits are 0).

#include <cstdint>

class BitPacker final {
 public:
  BitPacker() = delete;

  static constexpr float OO_Root2 = 0.70710677f;  // 1/sqrt(2), bits 0x3F3504F3
  static constexpr float Root2 = 1.4142135f;      // sqrt(2), bits 0x3FB504F3

  // [min, max]; code 0 is exactly min, the all-ones code max within one rounding.
  static float Unpack8(uint8_t b, float min, float max);
  static float Unpack12(uint16_t s, float min, float max);
  static float Unpack14(uint16_t s, float min, float max);
  static float Unpack15(uint16_t s, float min, float max);
  static float Unpack16(uint16_t s, float min, float max);

  // [-range, +range]; the all-ones code lies just beyond +range and is never encoded.
  static float Unpack8R(uint8_t b, float range);
  static float Unpack10R(uint16_t s, float range);
  static float Unpack12R(uint16_t s, float range);
  static float Unpack14R(uint16_t s, float range);
  static float Unpack16R(uint16_t s, float range);

  static float Unpack8Q(uint8_t b);
  static float Unpack10Q(uint16_t s);
  static float Unpack12Q(uint16_t s);
  static float Unpack16Q(uint16_t s);

  // Bits above the field are folded into the sign: any set bit from the sign bit up sets them all.
  static float Unpack12Signed(uint16_t s, float range);
  static float Unpack14Signed(uint16_t s, float range);
  static float Unpack15Signed(uint16_t s, float range);
  static float Unpack16Signed(uint16_t s, float range);

  static float Unpack8Exclusive(uint8_t b, float min, float max);
  static float Unpack10Exclusive(uint16_t s, float min, float max);
  static float Unpack12Exclusive(uint16_t s, float min, float max);
  static float Unpack14Exclusive(uint16_t s, float min, float max);
  static float Unpack15Exclusive(uint16_t s, float min, float max);
  static float Unpack16Exclusive(uint16_t s, float min, float max);

  static float Unpack7Qmin(uint8_t b);
  static float Unpack8Qmin(uint8_t b);
  static float Unpack9Qmin(uint16_t s);
  static float Unpack11Qmin(uint16_t s);
  static float Unpack16Qmin(uint16_t s);

  // oo_max_minis_min is the caller's precomputed 1/(max - min); for Pack8R it is 1/(2 * range).
  // Clamped to [min, max]: codes 0..65535.
  static uint16_t Pack16(float f, float min, float max);
  static uint16_t Pack16(float f, float min, float max, float oo_max_minis_min);
  // Not clamped: the caller keeps f in [min, max).
  static uint16_t Pack16Exclusive(float f, float min, float max);
  // Below -1 is code 0, above 1 counts as 1: codes 0..65534.
  static uint16_t Pack16Q(float f);
  // Clamped to [min, max]: codes 0..4095.
  static uint16_t Pack12(float f, float min, float max, float oo_max_minis_min);
  // Clamped to [min, max]: codes 0..4096, 4096 only for f = max.
  static uint16_t Pack12Exclusive(float f, float min, float max);
  // Not clamped: the caller keeps f in [min, max).
  static uint16_t Pack10Exclusive(float f, float min, float max);
  // f <= min is 0, f >= max is 255.
  static uint8_t Pack8(float f, float min, float max);
  static uint8_t Pack8(float f, float min, float max, float oo_max_minis_min);
  // f <= -range is 0, f >= range is 254.
  static uint8_t Pack8R(float f, float range, float oo_max_minis_min);
  // Not clamped: the caller keeps f in [min, max).
  static uint8_t Pack8Exclusive(float f, float min, float max);
};
