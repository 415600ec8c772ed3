/*
 * Checks the conversion between floats and small integer codes, in both directions and at several
 * widths. Decoders are compared with fixed bit patterns, then at their middle, end and signed
 * codes; encoders are checked for clamping, truncation and wrapping. Two last tests join both
 * directions, starting once from every code and once from values across the range. The cases are
 * tables of named rows, with the name put in the trace so that a failure tells which form broke.
 * Both ends of a connection must agree on these numbers, so a change of a single rounding counts
 * as a failure.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "replication/BitPacker.h"

namespace {

// Comparing bit patterns is stricter than comparing floats: it tells 0.0 from -0.0 and sees a
// difference of one rounding.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

constexpr float HalfPi = 1.57079637f;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The two patterns differ only by one in the exponent, 0x00800000, so Root2 is exactly twice
// OO_Root2.
TEST(BitPackerTest, RootConstantsHaveTheirExactBits) {
  EXPECT_EQ(Bits(BitPacker::OO_Root2), 0x3F3504F3u);
  EXPECT_EQ(Bits(BitPacker::Root2), 0x3FB504F3u);
}

// Values worked out one single-precision rounding at a time in the written order, at codes where another
// grouping (say (max - min) * (s * K)) or another denominator gives a different float.
TEST(BitPackerTest, DecodersAreBitExact) {
  // The value is computed while the table is built, so one row type serves decoders with different
  // parameters. For example, Unpack8(157, -3.5, 7.25) is -3.5 + 10.75 × 157 / 255, about 3.1186,
  // and the pattern beside it fixes which neighbouring float that has to be.
  struct Case {
    std::string name;
    float value;
    uint32_t bits;
  };
  // Not exactly representable in binary, so that the order of the roundings matters in the R and
  // Signed rows.
  const float r = 3.3f;
  const Case cases[] = {
      {"Unpack8", BitPacker::Unpack8(157, -3.5f, 7.25f), 0x4047979Au},
      {"Unpack12", BitPacker::Unpack12(1758, -3.5f, 7.25f), 0x3F8EB8ECu},
      {"Unpack14", BitPacker::Unpack14(7244, -3.5f, 7.25f), 0x3FA06B80u},
      {"Unpack15", BitPacker::Unpack15(8727, -3.5f, 7.25f), 0xBF230BC8u},
      {"Unpack16", BitPacker::Unpack16(19772, -3.5f, 7.25f), 0xBE836F80u},
      {"Unpack8R", BitPacker::Unpack8R(218, r), 0x4017550Fu},
      {"Unpack10R", BitPacker::Unpack10R(421, r), 0xBF14CA68u},
      {"Unpack12R", BitPacker::Unpack12R(798, r), 0xC000DDB6u},
      {"Unpack14R", BitPacker::Unpack14R(12202, r), 0x3FCED7A6u},
      {"Unpack16R", BitPacker::Unpack16R(13507, r), 0xBFF847F1u},
      {"Unpack12Signed", BitPacker::Unpack12Signed(0x0CDD, r), 0xBFA5B31Cu},  // -803
      {"Unpack16Signed", BitPacker::Unpack16Signed(0xD475, r), 0xBF8FB238u},  // -11147
      {"Unpack7Qmin", BitPacker::Unpack7Qmin(65), 0x3CB7E4A0u},
      {"Unpack8Qmin", BitPacker::Unpack8Qmin(30), 0xBF0A4245u},
      {"Unpack9Qmin", BitPacker::Unpack9Qmin(501), 0x3F2EA165u},
      {"Unpack11Qmin", BitPacker::Unpack11Qmin(1597), 0x3ECB2356u},
      {"Unpack16Qmin", BitPacker::Unpack16Qmin(45809), 0x3E901978u},
      // Exclusive steps are powers of two, so these are exact.
      {"Unpack8Exclusive", BitPacker::Unpack8Exclusive(128, -1.0f, 1.0f), Bits(0.0f)},
      {"Unpack10Exclusive", BitPacker::Unpack10Exclusive(1023, 0.0f, 1.0f), Bits(1023.0f / 1024.0f)},
      {"Unpack12Exclusive", BitPacker::Unpack12Exclusive(1, -256.0f, 256.0f), Bits(-255.875f)},
      {"Unpack14Exclusive", BitPacker::Unpack14Exclusive(16383, 0.0f, 16384.0f), Bits(16383.0f)},
      {"Unpack15Exclusive", BitPacker::Unpack15Exclusive(16384, 2.0f, 4.0f), Bits(3.0f)},
      {"Unpack16Exclusive", BitPacker::Unpack16Exclusive(65535, 0.0f, 1.0f), Bits(65535.0f / 65536.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bits(c.value), c.bits) << c.value;
  }
}

// The symmetric forms use an odd number of codes, 0 to 2N, so that code N is the centre: with 8
// bits, 127 in the middle of 0 to 254. Zero must come out as positive zero, since the bit
// comparison would reject -0.0.
TEST(BitPackerTest, MiddleCodesDecodeToZero) {
  struct Case {
    std::string name;
    float value;
    float expected;
  };
  const Case cases[] = {
      {"Unpack8Q", BitPacker::Unpack8Q(127), 0.0f},           {"Unpack10Q", BitPacker::Unpack10Q(511), 0.0f},
      {"Unpack12Q", BitPacker::Unpack12Q(2047), 0.0f},        {"Unpack16Q", BitPacker::Unpack16Q(32767), 0.0f},
      {"Unpack7Qmin", BitPacker::Unpack7Qmin(63), 0.0f},      {"Unpack8Qmin", BitPacker::Unpack8Qmin(127), 0.0f},
      {"Unpack9Qmin", BitPacker::Unpack9Qmin(255), 0x1p-24f},  // one rounding step off zero
      {"Unpack11Qmin", BitPacker::Unpack11Qmin(1023), 0.0f},  {"Unpack16Qmin", BitPacker::Unpack16Qmin(32767), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bits(c.value), Bits(c.expected)) << c.value;
  }

  // Holds a function instead of a value, because each middle code is decoded at several ranges.
  struct RangeCase {
    std::string name;
    std::function<float(float)> decode;
  };
  const RangeCase symmetric[] = {
      {"Unpack8R", [](float range) { return BitPacker::Unpack8R(127, range); }},
      {"Unpack10R", [](float range) { return BitPacker::Unpack10R(511, range); }},
      {"Unpack12R", [](float range) { return BitPacker::Unpack12R(2047, range); }},
      {"Unpack14R", [](float range) { return BitPacker::Unpack14R(8191, range); }},
      {"Unpack16R", [](float range) { return BitPacker::Unpack16R(32767, range); }},
  };
  for (const RangeCase& c : symmetric) {
    // The centre has to cancel out at every range, including HalfPi, whose products are rounded.
    for (const float range : {1.0f, HalfPi, 256.0f}) {
      SCOPED_TRACE(c.name + " range " + std::to_string(range));
      EXPECT_EQ(Bits(c.decode(range)), Bits(0.0f));
    }
  }
}

// Code 0 must give the lower bound exactly, while the top code may miss the upper bound by one
// rounding. The top code is all ones for the min/max forms, such as 255 for Unpack8, but one less
// for the symmetric forms, such as 65534 for Unpack16R.
TEST(BitPackerTest, EndCodes) {
  struct Case {
    std::string name;
    float value;
    float expected;
    int ulps;  // 0: exactly; 1: within one rounding
  };
  const Case cases[] = {
      {"Unpack16 code 0", BitPacker::Unpack16(0, -256.0f, 256.0f), -256.0f, 0},
      {"Unpack16 all ones", BitPacker::Unpack16(65535, -256.0f, 256.0f), 256.0f, 1},
      {"Unpack15 all ones", BitPacker::Unpack15(32767, -256.0f, 256.0f), 256.0f, 1},
      {"Unpack14 all ones", BitPacker::Unpack14(16383, -256.0f, 256.0f), 256.0f, 1},
      {"Unpack12 all ones", BitPacker::Unpack12(4095, -256.0f, 256.0f), 256.0f, 1},
      {"Unpack8 code 0", BitPacker::Unpack8(0, 2.0f, 5.0f), 2.0f, 0},
      {"Unpack8 all ones", BitPacker::Unpack8(255, 2.0f, 5.0f), 5.0f, 1},
      {"Unpack16R code 0", BitPacker::Unpack16R(0, 256.0f), -256.0f, 0},
      {"Unpack16R top code", BitPacker::Unpack16R(65534, 256.0f), 256.0f, 1},
      {"Unpack8Q code 0", BitPacker::Unpack8Q(0), -1.0f, 0},
      {"Unpack16Q top code", BitPacker::Unpack16Q(65534), 1.0f, 1},
      {"Unpack7Qmin code 0", BitPacker::Unpack7Qmin(0), -BitPacker::OO_Root2, 0},
      {"Unpack7Qmin top code", BitPacker::Unpack7Qmin(126), BitPacker::OO_Root2, 1},
      {"Unpack16Qmin top code", BitPacker::Unpack16Qmin(65534), BitPacker::OO_Root2, 1},
      {"Unpack16Exclusive code 0", BitPacker::Unpack16Exclusive(0, -8.0f, 8.0f), -8.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neighbouring floats of the same sign have neighbouring bit patterns, so this difference
    // counts the float steps between them. The casts to 64-bit signed keep the subtraction from
    // wrapping when the value is the smaller one.
    const auto distance = std::abs(static_cast<int64_t>(Bits(c.value)) - static_cast<int64_t>(Bits(c.expected)));
    EXPECT_LE(distance, c.ulps) << c.value;
  }

  // The all-ones code of the symmetric forms lies one step beyond the range; encoders never produce it.
  EXPECT_GT(BitPacker::Unpack8R(255, 1.0f), 1.0f);
  // One step too far in numbers: the 8-bit code 255 gives (255 - 127) / 127, about 1.008 times the
  // range.
  EXPECT_GT(BitPacker::Unpack16R(65535, 1.0f), 1.0f);
  EXPECT_GT(BitPacker::Unpack10Q(1023), 1.0f);
  EXPECT_GT(BitPacker::Unpack8Qmin(255), BitPacker::OO_Root2);
}

// The divisor is the largest positive code, so the most negative code goes slightly past the
// range: 0x0800 in 12 bits is -2048, and at range 5 it decodes to -2048 × 5 / 2047, about -5.0024.
TEST(BitPackerTest, SignedFieldsAreSignExtended) {
  struct Case {
    std::string name;
    std::function<float(uint16_t, float)> decode;
    uint16_t code;
    float steps;  // the signed integer the code stands for
    float stepsPerRange;
  };
  // The row with 0x1001 shows that decoders expect a code already cut to its width. Bit 12 lies
  // above the field and the field itself holds 1, yet the result is 1 - 2048 = -2047, as if the
  // sign bit were set.
  const Case cases[] = {
      {"12 sign bit alone", BitPacker::Unpack12Signed, 0x0800, -2048.0f, 2047.0f},
      {"12 largest", BitPacker::Unpack12Signed, 0x07FF, 2047.0f, 2047.0f},
      {"12 minus one", BitPacker::Unpack12Signed, 0x0FFF, -1.0f, 2047.0f},
      {"12 bit above the field", BitPacker::Unpack12Signed, 0x1001, -2047.0f, 2047.0f},
      {"14 minus one", BitPacker::Unpack14Signed, 0x3FFF, -1.0f, 8191.0f},
      {"14 sign bit alone", BitPacker::Unpack14Signed, 0x2000, -8192.0f, 8191.0f},
      {"14 largest", BitPacker::Unpack14Signed, 0x1FFF, 8191.0f, 8191.0f},
      {"15 sign bit alone", BitPacker::Unpack15Signed, 0x4000, -16384.0f, 16383.0f},
      {"15 minus one", BitPacker::Unpack15Signed, 0x7FFF, -1.0f, 16383.0f},
      {"16 sign bit alone", BitPacker::Unpack16Signed, 0x8000, -32768.0f, 32767.0f},
      {"16 largest", BitPacker::Unpack16Signed, 0x7FFF, 32767.0f, 32767.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const float range : {1.0f, 5.0f}) {
      // The expected value is computed in its own order of operations, so a few float steps of
      // difference are allowed; the exact patterns are fixed by DecodersAreBitExact.
      EXPECT_FLOAT_EQ(c.decode(c.code, range), c.steps * range / c.stepsPerRange);
    }
    EXPECT_EQ(c.decode(0, 5.0f), 0.0f);
  }
}

TEST(BitPackerTest, EncodersClampAndTruncate) {
  struct Case {
    std::string name;
    // Wide enough to hold every encoder's result unchanged, including the 4096 of Pack12Exclusive
    // and the 0xFFFF that Pack10Exclusive gives for -1.
    int code;
    int expected;
  };
  const Case cases[] = {
      {"Pack16Q below -1", BitPacker::Pack16Q(-1.5f), 0},
      {"Pack16Q above 1", BitPacker::Pack16Q(1.5f), 65534},
      {"Pack16Q zero", BitPacker::Pack16Q(0.0f), 32767},
      {"Pack16Q -1", BitPacker::Pack16Q(-1.0f), 0},
      {"Pack16 below min", BitPacker::Pack16(-9.0f, -8.0f, 8.0f), 0},
      {"Pack16 above max", BitPacker::Pack16(9.0f, -8.0f, 8.0f), 65535},
      {"Pack16 truncates", BitPacker::Pack16(0.5f, 0.0f, 1.0f), 32767},  // 32767.5
      {"Pack16 order", BitPacker::Pack16(5.28322601f, -3.5f, 7.25f), 53544},
      {"Pack16 oo below min", BitPacker::Pack16(-9.0f, -8.0f, 8.0f, 0.0625f), 0},
      {"Pack16 oo above max", BitPacker::Pack16(9.0f, -8.0f, 8.0f, 0.0625f), 65535},
      {"Pack16 oo order", BitPacker::Pack16(5.88326502f, -3.5f, 7.25f, 0.0930232555f), 57203},
      {"Pack12 below min", BitPacker::Pack12(-1.0f, 0.0f, 10.0f, 0.1f), 0},
      {"Pack12 above max", BitPacker::Pack12(11.0f, 0.0f, 10.0f, 0.1f), 4095},
      {"Pack12 order", BitPacker::Pack12(2.29633665f, -3.5f, 7.25f, 0.0930232555f), 2207},
      {"Pack12Exclusive at max", BitPacker::Pack12Exclusive(10.0f, 0.0f, 10.0f), 4096},
      {"Pack12Exclusive above max", BitPacker::Pack12Exclusive(20.0f, 0.0f, 10.0f), 4096},
      {"Pack12Exclusive below min", BitPacker::Pack12Exclusive(-1.0f, 0.0f, 10.0f), 0},
      {"Pack8 at max", BitPacker::Pack8(0.1f, 0.0f, 0.1f), 255},
      {"Pack8 just below max", BitPacker::Pack8(0.0999999f, 0.0f, 0.1f), 254},
      {"Pack8 at min", BitPacker::Pack8(0.0f, 0.0f, 0.1f), 0},
      {"Pack8 truncates", BitPacker::Pack8(0.5f, 0.0f, 1.0f), 127},  // 127.5
      {"Pack8 oo at max", BitPacker::Pack8(0.1f, 0.0f, 0.1f, 10.0f), 255},
      {"Pack8 oo below min", BitPacker::Pack8(-0.1f, 0.0f, 0.1f, 10.0f), 0},
      {"Pack8R zero", BitPacker::Pack8R(0.0f, 1.0f, 0.5f), 127},
      {"Pack8R at range", BitPacker::Pack8R(1.0f, 1.0f, 0.5f), 254},
      {"Pack8R above range", BitPacker::Pack8R(3.0f, 1.0f, 0.5f), 254},
      {"Pack8R at -range", BitPacker::Pack8R(-1.0f, 1.0f, 0.5f), 0},
      // The unclamped encoders keep the low bits of the truncated integer.
      {"Pack16Exclusive at max wraps", BitPacker::Pack16Exclusive(1.0f, 0.0f, 1.0f), 0},
      {"Pack8Exclusive at max wraps", BitPacker::Pack8Exclusive(1.0f, 0.0f, 1.0f), 0},
      {"Pack10Exclusive one step below min", BitPacker::Pack10Exclusive(-1.0f, 0.0f, 1024.0f), 0xFFFF},
      {"Pack10Exclusive toward zero", BitPacker::Pack10Exclusive(-0.5f, 0.0f, 1024.0f), 0},
      {"Pack10Exclusive top", BitPacker::Pack10Exclusive(1023.5f, 0.0f, 1024.0f), 1023},
      // Beyond the integer range and NaN truncate to int min, whose low bits are zero.
      {"Pack16Exclusive huge", BitPacker::Pack16Exclusive(1e30f, 0.0f, 1.0f), 0},
      {"Pack8Exclusive huge negative", BitPacker::Pack8Exclusive(-1e30f, 0.0f, 1.0f), 0},
      {"Pack16Q NaN", BitPacker::Pack16Q(NaN), 0},
      {"Pack16 NaN", BitPacker::Pack16(NaN, 0.0f, 1.0f), 0},
      {"Pack8 NaN", BitPacker::Pack8(NaN, 0.0f, 1.0f), 0},
      {"Pack8R NaN", BitPacker::Pack8R(NaN, 1.0f, 0.5f), 0},
      {"Pack16 empty range", BitPacker::Pack16(3.0f, 3.0f, 3.0f), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.code, c.expected);
  }
}

// Matching encoder and decoder pairs over every code. Truncation means a decoded value may encode one code
// lower (the decoders land within one rounding of the code's value), never anything else; the exclusive
// pairs, whose steps are exact, give the code back.
TEST(BitPackerTest, RoundTripsOverEveryCode) {
  // The number of codes leaves out all ones for the symmetric forms (65535 and 255 rows), because
  // that code decodes beyond the range and would be clamped one lower.
  struct Case {
    std::string name;
    int codes;
    std::function<int(uint16_t)> roundTrip;
    bool exact;
  };
  // The width of 10.75 needs only six significant bits. Multiplied by a 16-bit code it still fits
  // a float's 24, which is what makes the exclusive pairs exact with these bounds.
  const float lo = -3.5f;
  const float hi = 7.25f;
  const float oo = 1.0f / (hi - lo);
  const Case cases[] = {
      {"Pack16Q", 65535, [](uint16_t s) { return BitPacker::Pack16Q(BitPacker::Unpack16Q(s)); }, false},
      {"Pack16", 65536, [&](uint16_t s) { return BitPacker::Pack16(BitPacker::Unpack16(s, lo, hi), lo, hi); }, false},
      {"Pack16 oo", 65536, [&](uint16_t s) { return BitPacker::Pack16(BitPacker::Unpack16(s, lo, hi), lo, hi, oo); },
       false},
      {"Pack12", 4096, [&](uint16_t s) { return BitPacker::Pack12(BitPacker::Unpack12(s, lo, hi), lo, hi, oo); },
       false},
      {"Pack8", 256,
       [&](uint16_t s) { return BitPacker::Pack8(BitPacker::Unpack8(static_cast<uint8_t>(s), lo, hi), lo, hi); },
       false},
      {"Pack8 oo", 256,
       [&](uint16_t s) { return BitPacker::Pack8(BitPacker::Unpack8(static_cast<uint8_t>(s), lo, hi), lo, hi, oo); },
       false},
      {"Pack8R", 255,
       [](uint16_t s) {
         // The reciprocal passed to the encoder must match the range: 6.6 is twice 3.3.
         return BitPacker::Pack8R(BitPacker::Unpack8R(static_cast<uint8_t>(s), 3.3f), 3.3f, 1.0f / 6.6f);
       },
       false},
      {"Pack16Exclusive", 65536,
       [&](uint16_t s) { return BitPacker::Pack16Exclusive(BitPacker::Unpack16Exclusive(s, lo, hi), lo, hi); }, true},
      {"Pack12Exclusive", 4096,
       [&](uint16_t s) { return BitPacker::Pack12Exclusive(BitPacker::Unpack12Exclusive(s, lo, hi), lo, hi); }, true},
      {"Pack10Exclusive", 1024,
       [&](uint16_t s) { return BitPacker::Pack10Exclusive(BitPacker::Unpack10Exclusive(s, lo, hi), lo, hi); }, true},
      {"Pack8Exclusive", 256,
       [&](uint16_t s) {
         return BitPacker::Pack8Exclusive(BitPacker::Unpack8Exclusive(static_cast<uint8_t>(s), lo, hi), lo, hi);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int wrong = 0;
    // The counter is an int because 65536 codes do not fit a uint16_t, which would wrap and never
    // end the loop.
    for (int code = 0; code < c.codes; ++code) {
      const int back = c.roundTrip(static_cast<uint16_t>(code));
      const bool ok = c.exact ? back == code : (back == code || back == code - 1);
      // Every mismatch is counted, but only the first three are printed, so a broken pair does not
      // flood the output with thousands of lines.
      if (!ok && ++wrong <= 3) ADD_FAILURE() << "code " << code << " came back as " << back;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Value -> code -> value: zero comes back exactly and every value in range within one step.
TEST(BitPackerTest, EncodeDecodeStaysWithinOneStep) {
  // The step is the range divided by the number of intervals, such as 2 / 65534 for 16Q. A whole
  // step of error is allowed, not half, because encoding truncates.
  struct Case {
    std::string name;
    float min;
    float max;
    float step;
    // False for the min/max forms: with 16 bits over -100 to 100, zero falls at 32767.5, is cut to
    // 32767 and comes back as about -0.0015.
    bool zeroExact;  // the symmetric forms have a code for zero
    std::function<float(float)> roundTrip;
  };
  const Case cases[] = {
      {"16Q", -1.0f, 1.0f, 2.0f / 65534.0f, true, [](float f) { return BitPacker::Unpack16Q(BitPacker::Pack16Q(f)); }},
      {"8R", -2.0f, 2.0f, 4.0f / 254.0f, true,
       [](float f) { return BitPacker::Unpack8R(BitPacker::Pack8R(f, 2.0f, 0.25f), 2.0f); }},
      {"16", -100.0f, 100.0f, 200.0f / 65535.0f, false,
       [](float f) { return BitPacker::Unpack16(BitPacker::Pack16(f, -100.0f, 100.0f), -100.0f, 100.0f); }},
      {"12", -100.0f, 100.0f, 200.0f / 4095.0f, false,
       [](float f) { return BitPacker::Unpack12(BitPacker::Pack12(f, -100.0f, 100.0f, 0.005f), -100.0f, 100.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.zeroExact) {
      EXPECT_EQ(c.roundTrip(0.0f), 0.0f);
    }
    constexpr int Samples = 10007;  // prime, so samples do not line up with the codes
    for (int i = 0; i <= Samples; ++i) {
      const float f = c.min + (c.max - c.min) * static_cast<float>(i) / static_cast<float>(Samples);
      // The small factor leaves room for float rounding on top of the full step. ASSERT ends the
      // test at the first bad sample instead of reporting thousands.
      ASSERT_LE(std::fabs(c.roundTrip(f) - f), c.step * 1.0001f) << f;
    }
  }
}

}  // namespace
