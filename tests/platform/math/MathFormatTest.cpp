// The text forms of numbers, vectors and the other math types as log lines and value texts show them.

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "platform/math/MathFormat.h"

using engine::FormatDecimals;
using engine::FormatFixed;
using engine::FormatGrouped;
using engine::ToString;
using engine::Vector3;

namespace {

// One value, the number of decimals to keep and the exact text expected.
struct FixedCase {
  float value;
  int decimals;
  const char* expected;
};

TEST(MathFormatTest, FormatFixedRoundsTheShortDecimalFormHalfAwayFromZero) {
  const float inf = std::numeric_limits<float>::infinity();
  // Rounding may carry through every digit and lengthen the text, as 9.995 to 10.00 and 999.9999
  // to 1000.00 show. Ties move away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. A
  // value that rounds to zero loses its sign, and infinities and NaN ignore the decimals.
  const FixedCase cases[] = {
      {1.0f, 2, "1.00"},
      {2.5f, 2, "2.50"},
      // 1.125 is exact; 1.005 is just below in binary but reads 1.005000 at float precision.
      {1.125f, 2, "1.13"},
      {1.005f, 2, "1.01"},
      {-1.005f, 2, "-1.01"},
      {2.5f, 0, "3"},
      {-2.5f, 0, "-3"},
      {0.5f, 0, "1"},
      {9.995f, 2, "10.00"},
      {999.9999f, 2, "1000.00"},
      {0.0001234f, 5, "0.00012"},
      {0.00001f, 2, "0.00"},
      {123456.7f, 2, "123456.70"},
      // Only seven digits are significant.
      {1234567.8f, 2, "1234568.00"},
      {1e20f, 1, "100000000000000000000.0"},
      {0.1f, 9, "0.100000000"},
      // Zero never shows a sign.
      {-0.001f, 2, "0.00"},
      {-0.0f, 1, "0.0"},
      {inf, 2, "Infinity"},
      {-inf, 2, "-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), 2, "NaN"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
  }
}

TEST(MathFormatTest, FormatGroupedSeparatesThousands) {
  struct Case {
    int64_t value;
    const char* expected;
  };
  // The values sit on both sides of the first separator, and -999 checks that the sign is not
  // counted as a digit. The smallest int64_t is included because its magnitude,
  // 9,223,372,036,854,775,808, does not fit in int64_t, so simply negating it would overflow.
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {65535, "65,535"},
      {1234567, "1,234,567"},
      {-1000, "-1,000"},
      {-999, "-999"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatGrouped(c.value), c.expected) << c.value;
}

// A format pattern and the number of decimals it should yield when the fallback passed in is 7.
struct DecimalsCase {
  const char* format;
  int expected;
};

TEST(MathFormatTest, FormatDecimalsReadsFixedAndZeroPatterns) {
  // None of the accepted patterns here means 7 decimals, so a 7 shows that the fallback was
  // returned. Accepted are F or f with at most one digit, where a bare F means 2, and a single 0
  // with an optional point and zeros after it. F10, a point with nothing behind it, # marks and a
  // second leading zero all fall back.
  const DecimalsCase cases[] = {
      {"", 7},      {"F", 2},   {"f", 2}, {"F0", 0}, {"F1", 1}, {"f4", 4},   {"F9", 9},   {"0", 0},   {"0.0", 1},
      {"0.000", 3}, {"F10", 7}, {"G", 7}, {"N2", 7}, {"0.", 7}, {"0.0#", 7}, {"#.00", 7}, {"F-1", 7}, {"00.0", 7},
  };
  for (const DecimalsCase& c : cases) {
    EXPECT_EQ(FormatDecimals(c.format, 7), c.expected) << '"' << c.format << '"';
  }
}

TEST(MathFormatTest, TypesHaveTheirDefaultTextForms) {
  // The default number of decimals depends on the type: two for vectors, three for Color, five for
  // quaternions and matrices, and whole bytes for Color32.
  EXPECT_EQ(ToString(Vector3{1, 2.5f, -3}), "(1.00, 2.50, -3.00)");
  EXPECT_EQ(ToString(Vector3{1, 2.5f, -3}, "F1"), "(1.0, 2.5, -3.0)");
  EXPECT_EQ(ToString(Vector3{0.125f, 0, 0}, "0.000"), "(0.125, 0.000, 0.000)");
  // The first component rounds to zero and must lose its minus sign here too.
  EXPECT_EQ(ToString(engine::Vector2{-0.004f, 1.005f}), "(0.00, 1.01)");
  EXPECT_EQ(ToString(engine::Vector4{1, 2, 3, 4}), "(1.00, 2.00, 3.00, 4.00)");
  EXPECT_EQ(ToString(engine::Quaternion::identity()), "(0.00000, 0.00000, 0.00000, 1.00000)");
  // An explicit F means two decimals even for a type whose default is five.
  EXPECT_EQ(ToString(engine::Quaternion::identity(), "F"), "(0.00, 0.00, 0.00, 1.00)");
  EXPECT_EQ(ToString(engine::Color::red()), "RGBA(1.000, 0.000, 0.000, 1.000)");
  EXPECT_EQ(ToString(engine::Color32{255, 128, 0, 255}), "RGBA(255, 128, 0, 255)");
  // The constructor takes the full size, while the text shows half of it, so 1 prints as 0.50.
  EXPECT_EQ(ToString(engine::Bounds({0, 0, 0}, {1, 1, 1})), "Center: (0.00, 0.00, 0.00), Extents: (0.50, 0.50, 0.50)");
  EXPECT_EQ(ToString(engine::Rect(0, 0, 1, 1)), "(x:0.00, y:0.00, width:1.00, height:1.00)");
  EXPECT_EQ(ToString(engine::Plane(Vector3::up(), 0.0f)), "(normal:(0.00, 1.00, 0.00), distance:0.00)");
  // The direction is given with length 3 and printed with length 1, because a ray keeps it
  // normalised.
  EXPECT_EQ(ToString(engine::Ray({0, 0, 0}, {0, 0, 3})), "Origin: (0.00, 0.00, 0.00), Dir: (0.00, 0.00, 1.00)");
  // One line per matrix row, with tabs between elements and a newline after the last row as well.
  // The translation stands at the end of the first three rows.
  EXPECT_EQ(ToString(engine::Matrix4x4::Translate({1, 2, 3})),
            "1.00000\t0.00000\t0.00000\t1.00000\n"
            "0.00000\t1.00000\t0.00000\t2.00000\n"
            "0.00000\t0.00000\t1.00000\t3.00000\n"
            "0.00000\t0.00000\t0.00000\t1.00000\n");

  // The stream operator must give the same text as ToString with its default format.
  std::ostringstream out;
  out << Vector3{1, 2, 3};
  EXPECT_EQ(out.str(), "(1.00, 2.00, 3.00)");
}

}  // namespace
