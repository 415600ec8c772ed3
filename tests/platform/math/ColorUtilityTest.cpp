// Colours as hex text and bytes: parsing, formatting and the float-to-byte conversion behind both.

#include <gtest/gtest.h>

#include <limits>

#include "MathExpect.h"
#include "platform/math/ColorUtility.h"

using engine::Color;
using engine::Color32;
using engine::ColorUtility;

namespace {

// Expected colours are given as bytes, so parsed float channels can be compared exactly.
struct ParseCase {
  const char* text;
  Color32 expected;
};

TEST(ColorUtilityTest, ParsesHexFormsAndNames) {
  // The short forms repeat each digit: #F80 reads as FF 88 00, which is 255, 136, 0, and the
  // fourth digit of #f808 gives alpha 0x88 = 136. Without alpha digits the colour is opaque. Hex
  // digits and names match in either case.
  const ParseCase cases[] = {
      {"#F80", {255, 136, 0, 255}},     {"#f808", {255, 136, 0, 136}},  {"#FF8000", {255, 128, 0, 255}},
      {"#1f1F1fBf", {31, 31, 31, 191}}, {"#00000000", {0, 0, 0, 0}},    {"red", {255, 0, 0, 255}},
      {"Yellow", {255, 255, 0, 255}},   {"DARKBLUE", {0, 0, 160, 255}}, {"lightblue", {173, 216, 230, 255}},
      {"grey", {128, 128, 128, 255}},   {"gray", {128, 128, 128, 255}}, {"orange", {255, 165, 0, 255}},
      {"magenta", {255, 0, 255, 255}},
  };
  for (const ParseCase& c : cases) {
    Color color;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString(c.text, color)) << c.text;
    EXPECT_EQ(Color32(color), c.expected) << c.text << " gave " << color;
  }
}

TEST(ColorUtilityTest, RejectsAnythingElseAndLeavesTheColourAlone) {
  // Covers digit counts other than 3, 4, 6 and 8, digits that are not hex, a missing hash, spaces
  // and unknown names.
  const char* const texts[] = {"",        "#",      "#12",  "#12345", "#1234567", "#123456789",
                               "#GG0000", "FF8000", " red", "redd",   "#FF 800",  "transparent"};
  for (const char* text : texts) {
    // Four distinct channel values make any partial write by a failed parse visible in the check
    // below.
    Color color(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, color)) << '"' << text << '"';
    EXPECT_TRUE(color.Equals(Color(0.1f, 0.2f, 0.3f, 0.4f))) << '"' << text << '"';
  }
}

struct FormatCase {
  Color color;
  const char* rgb;
  const char* rgba;
};

TEST(ColorUtilityTest, FormatsUpperCaseHexWithoutHash) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Channels become bytes before they are printed: 0.5 * 255 = 127.5 rounds to 128, which is 80 in
  // hex, and 0.75 * 255 = 191.25 gives 191, which is BF.
  const FormatCase cases[] = {
      {{1, 0.5f, 0, 0.75f}, "FF8000", "FF8000BF"},
      {{31 / 255.0f, 31 / 255.0f, 31 / 255.0f, 191 / 255.0f}, "1F1F1F", "1F1F1FBF"},
      // Out of range channels are clamped; NaN is 0.
      {{1.5f, -1, nan, 2}, "FF0000", "FF0000FF"},
      {Color::clear(), "000000", "00000000"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB(c.color), c.rgb);
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(c.color), c.rgba);
  }
  // The byte 10 must print as 0A; dropping the leading zero would shift the later digits.
  EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(Color32{10, 171, 205, 239}), "0AABCDEF");

  Color parsed;
  ASSERT_TRUE(ColorUtility::TryParseHtmlString("#0AABCDEF", parsed));
  EXPECT_EQ(ColorUtility::ToHtmlStringRGBA(parsed), "0AABCDEF");
}

TEST(ColorUtilityTest, FloatChannelsRoundHalfToEvenBytes) {
  struct Case {
    float channel;
    uint8_t expected;
  };
  // k + 0.5 bytes exactly: even neighbours win.
  const Case cases[] = {{2.5f / 255, 2}, {3.5f / 255, 4}, {0.5f, 128}, {0.999f, 255}, {0.0019f, 0}};
  // Channel 0.5 lies at 127.5 bytes and goes up to the even 128, 0.999 lies at 254.745, and 0.0019
  // lies at 0.4845.
  for (const Case& c : cases) {
    EXPECT_EQ(Color32(Color(c.channel, 0, 0, 0)).r, c.expected) << c.channel;
  }
  EXPECT_EQ(static_cast<Color>(Color32{255, 51, 0, 255}), Color(1, 0.2f, 0, 1));
}

TEST(ColorUtilityTest, Color32LerpTruncatesAndStaysInRange) {
  const Color32 a{0, 255, 100, 10};
  const Color32 b{255, 0, 200, 10};
  // Red and green both land on 127.5, one rising and one falling, and both drop to 127; the
  // float-to-byte conversion tested above would give 128 instead.
  EXPECT_EQ(Color32::Lerp(a, b, 0.5f), (Color32{127, 127, 150, 10}));
  EXPECT_EQ(Color32::Lerp(a, b, 2.0f), b);
  // Extrapolated channels saturate rather than wrap: at t = 2 red is 510, green -255 and blue 300,
  // which become 255, 0 and 255.
  EXPECT_EQ(Color32::LerpUnclamped(a, b, 2.0f), (Color32{255, 0, 255, 10}));
  EXPECT_EQ(Color32::LerpUnclamped(a, b, -1.0f), (Color32{0, 255, 0, 10}));
}

}  // namespace
