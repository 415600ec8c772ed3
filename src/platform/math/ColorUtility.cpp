/*
 * Converts colours to and from HTML-style text, working in bytes through Color32. Formatting
 * writes upper-case hex without a '#', while parsing needs the '#' to tell hex from a colour name,
 * so a caller must prepend it to read formatted text back. Parsing yields an optional Color32 from
 * either branch, and the caller's colour is written only when one was found.
 */
#include "platform/math/ColorUtility.h"

#include <array>
#include <cstdint>
#include <optional>

namespace engine {

namespace {

struct NamedColor {
  std::string_view name;
  Color32 value;
};

// The colour names rich text understands, with their byte values.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"red", {255, 0, 0, 255}},       {"cyan", {0, 255, 255, 255}},        {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},  {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},  {"lime", {0, 255, 0, 255}},          {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}}, {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
    {"gray", {128, 128, 128, 255}},  {"black", {0, 0, 0, 255}},           {"orange", {255, 165, 0, 255}},
    {"brown", {165, 42, 42, 255}},   {"maroon", {128, 0, 0, 255}},        {"green", {0, 128, 0, 255}},
    {"olive", {128, 128, 0, 255}},   {"navy", {0, 0, 128, 255}},          {"teal", {0, 128, 128, 255}},
    {"aqua", {0, 255, 255, 255}},    {"magenta", {255, 0, 255, 255}},
}};

std::optional<uint8_t> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// Folds ASCII letters only, independent of the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Equal lengths are required before the loop, which indexes both views with one counter.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// "RGB", "RGBA", "RRGGBB" or "RRGGBBAA" without the '#'.
std::optional<Color32> ParseHex(std::string_view digits) {
  const size_t n = digits.size();
  // A lone '#' arrives here as zero digits and is rejected too.
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  std::array<uint8_t, 8> nibbles{};
  for (size_t i = 0; i < n; ++i) {
    const auto d = HexDigit(digits[i]);
    if (!d) return std::nullopt;
    nibbles[i] = *d;
  }
  const bool shortForm = n <= 4;
  // A single digit d stands for the byte dd.
  auto channel = [&](size_t c) {
    // In the short form one digit fills both halves: 8 becomes 8 * 16 + 8 = 136. In the long form
    // "1A" gives 1 * 16 + 10 = 26.
    const uint8_t high = shortForm ? nibbles[c] : nibbles[2 * c];
    const uint8_t low = shortForm ? nibbles[c] : nibbles[2 * c + 1];
    return static_cast<uint8_t>(high * 16 + low);
  };
  // Without alpha digits the colour is opaque, and channel(3) is not evaluated.
  const bool hasAlpha = n == 4 || n == 8;
  return Color32{channel(0), channel(1), channel(2), hasAlpha ? channel(3) : uint8_t{255}};
}

void AppendHexByte(std::string& out, uint8_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  // High digit first: 26 splits into 1 and 10 and is written "1A".
  out += kDigits[value >> 4];
  out += kDigits[value & 0x0F];
}

}  // namespace

// The Color32 conversion clamps and rounds, so a channel of 0.5 becomes 128 and prints as "80",
// and one above 1 prints as "FF".
std::string ColorUtility::ToHtmlStringRGB(const Color& color) { return ToHtmlStringRGB(Color32(color)); }

std::string ColorUtility::ToHtmlStringRGBA(const Color& color) { return ToHtmlStringRGBA(Color32(color)); }

std::string ColorUtility::ToHtmlStringRGB(const Color32& color) {
  std::string out;
  AppendHexByte(out, color.r);
  AppendHexByte(out, color.g);
  AppendHexByte(out, color.b);
  return out;
}

std::string ColorUtility::ToHtmlStringRGBA(const Color32& color) {
  std::string out = ToHtmlStringRGB(color);
  AppendHexByte(out, color.a);
  return out;
}

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
  std::optional<Color32> parsed;
  if (!text.empty() && text.front() == '#') {
    parsed = ParseHex(text.substr(1));
  } else {
    for (const NamedColor& named : kNamedColors) {
      // Names are matched whole, without trimming spaces. The loop runs on after a match, which is
      // harmless because the table's names are distinct.
      if (EqualsIgnoreCase(text, named.name)) parsed = named.value;
    }
  }
  if (!parsed) return false;
  // Bytes become floats by dividing by 255. The names follow the table rather than Color's
  // constants: "green" gives 128 / 255, about 0.5, where Color::green() has 1.
  color = *parsed;
  return true;
}

}  // namespace engine
