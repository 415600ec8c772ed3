#pragma once
// Colours: Color holds float channels (normally 0..1), Color32 one byte per channel.
// Color == is approximate (as a 4-vector); Color32 == is exact.

#include <cstdint>

#include "platform/math/Vector4.h"

namespace engine {

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r0, float g0, float b0, float a0) : r(r0), g(g0), b(b0), a(a0) {}
  constexpr Color(float r0, float g0, float b0) : r(r0), g(g0), b(b0), a(1.0f) {}
  constexpr explicit Color(const Vector4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
  constexpr explicit operator Vector4() const { return {r, g, b, a}; }

  static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  // The engine's warm yellow, not pure (1, 1, 0).
  static constexpr Color yellow() { return {1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f}; }
  static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  // 0..3 are r, g, b, a; other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  // Perceived brightness (BT.601 weights).
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float maxColorComponent() const;
  bool Equals(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

  static Color Lerp(const Color& a, const Color& b, float t);
  static Color LerpUnclamped(const Color& a, const Color& b, float t);
};

constexpr Color operator+(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
constexpr Color operator-(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
constexpr Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
constexpr Color operator*(const Color& a, float d) { return {a.r * d, a.g * d, a.b * d, a.a * d}; }
constexpr Color operator*(float d, const Color& a) { return {a.r * d, a.g * d, a.b * d, a.a * d}; }
constexpr Color operator/(const Color& a, float d) { return {a.r / d, a.g / d, a.b / d, a.a / d}; }
inline bool operator==(const Color& a, const Color& b) { return Vector4(a) == Vector4(b); }
inline bool operator!=(const Color& a, const Color& b) { return !(a == b); }

struct Color32 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t r0, uint8_t g0, uint8_t b0, uint8_t a0) : r(r0), g(g0), b(b0), a(a0) {}
  // Each channel clamped to 0..1, times 255, rounded half to even (NaN gives 0).
  explicit Color32(const Color& c);
  // Each channel divided by 255; lossless, so implicit.
  operator Color() const;

  // Channels interpolated as floats and truncated; Lerp clamps t to [0, 1], LerpUnclamped clamps each
  // extrapolated channel to 0..255.
  static Color32 Lerp(const Color32& a, const Color32& b, float t);
  static Color32 LerpUnclamped(const Color32& a, const Color32& b, float t);
};

constexpr bool operator==(const Color32& x, const Color32& y) {
  return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(const Color32& x, const Color32& y) { return !(x == y); }

}  // namespace engine
