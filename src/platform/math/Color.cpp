#include "platform/math/Color.h"

#include <stdexcept>

#include "platform/math/Mathf.h"

namespace engine {

namespace {

// 0..1 to a byte, rounding half to even; NaN and values below 0 give 0.
uint8_t ToByte(float channel) {
  if (!(channel > 0.0f)) return 0;
  return static_cast<uint8_t>(Mathf::Round(Mathf::Min(channel, 1.0f) * 255.0f));
}

// An interpolated channel truncated towards zero; clamped first, because extrapolation can leave the
// byte range and converting such a float to a byte is undefined.
uint8_t TruncateToByte(float channel) {
  if (!(channel > 0.0f)) return 0;
  return static_cast<uint8_t>(Mathf::Min(channel, 255.0f));
}

}  // namespace

float& Color::operator[](int index) {
  switch (index) {
    case 0: return r;
    case 1: return g;
    case 2: return b;
    case 3: return a;
    default: throw std::out_of_range("Invalid Color index");
  }
}

float Color::operator[](int index) const { return const_cast<Color&>(*this)[index]; }

float Color::maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

Color Color::Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32::operator Color() const {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          static_cast<float>(a) / 255.0f};
}

Color32 Color32::Lerp(const Color32& a, const Color32& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Color32 Color32::LerpUnclamped(const Color32& a, const Color32& b, float t) {
  const auto channel = [t](uint8_t from, uint8_t to) {
    const float f = static_cast<float>(from);
    return TruncateToByte(f + (static_cast<float>(to) - f) * t);
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

}  // namespace engine
