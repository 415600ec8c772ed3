#pragma once
// Two-component float vector (screen points, pointer and stick deltas). == is approximate, Equals() exact.

#include <cmath>

namespace engine {

struct Vector3;

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  // Below this length a vector counts as zero; == treats squared distances below its square as equal.
  static constexpr float kEpsilon = 0.00001f;
  static constexpr float kEpsilonNormalSqrt = 1e-15f;

  constexpr Vector2() = default;
  constexpr Vector2(float x0, float y0) : x(x0), y(y0) {}
  // Drops z (defined in Vector3.h).
  constexpr explicit Vector2(const Vector3& v);

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }
  static constexpr Vector2 up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 right() { return {1.0f, 0.0f}; }

  // 0 is x, 1 is y; other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  void Set(float newX, float newY) {
    x = newX;
    y = newY;
  }
  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(x * x + y * y); }
  // Unit vector, or zero when the length is below kEpsilon.
  Vector2 normalized() const;
  void Normalize() { *this = normalized(); }
  bool Equals(const Vector2& other) const { return x == other.x && y == other.y; }

  static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
  static float Distance(const Vector2& a, const Vector2& b);
  // Unsigned angle in degrees, 0 when either vector is (nearly) zero.
  static float Angle(const Vector2& from, const Vector2& to);
  // Positive when `to` lies counter-clockwise of `from`.
  static float SignedAngle(const Vector2& from, const Vector2& to);
  static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
  static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
  static Vector2 Reflect(const Vector2& inDirection, const Vector2& inNormal);
  // Rotated 90 degrees counter-clockwise.
  static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
  static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 Min(const Vector2& a, const Vector2& b);
  static Vector2 Max(const Vector2& a, const Vector2& b);
  static Vector2 ClampMagnitude(const Vector2& vector, float maxLength);
  static Vector2 SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);

  Vector2& operator+=(const Vector2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(const Vector2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vector2& operator*=(float d) {
    x *= d;
    y *= d;
    return *this;
  }
  Vector2& operator/=(float d) {
    x /= d;
    y /= d;
    return *this;
  }
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(const Vector2& a) { return {-a.x, -a.y}; }
// Component-wise, as the engine's Vector2 allows.
constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
constexpr Vector2 operator*(const Vector2& a, float d) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator*(float d, const Vector2& a) { return {a.x * d, a.y * d}; }
constexpr Vector2 operator/(const Vector2& a, float d) { return {a.x / d, a.y / d}; }
// Approximate: squared distance below kEpsilon².
constexpr bool operator==(const Vector2& a, const Vector2& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return dx * dx + dy * dy < Vector2::kEpsilon * Vector2::kEpsilon;
}
constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }

}  // namespace engine
