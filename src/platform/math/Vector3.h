#pragma once
// Three-component float vector in the engine's space: left-handed, y up, z forward.
// == is approximate (squared distance below kEpsilon²); Equals() compares exactly.

#include <cmath>
#include <limits>

#include "platform/math/Vector2.h"

namespace engine {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  // Below this length a vector counts as zero; == treats squared distances below its square as equal.
  static constexpr float kEpsilon = 0.00001f;
  static constexpr float kEpsilonNormalSqrt = 1e-15f;

  constexpr Vector3() = default;
  constexpr Vector3(float x0, float y0, float z0) : x(x0), y(y0), z(z0) {}
  constexpr Vector3(float x0, float y0) : x(x0), y(y0) {}
  // z = 0.
  constexpr explicit Vector3(const Vector2& v) : x(v.x), y(v.y) {}

  static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
  static constexpr Vector3 positiveInfinity() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, inf};
  }
  static constexpr Vector3 negativeInfinity() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {-inf, -inf, -inf};
  }

  // 0 is x, 1 is y, 2 is z; other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  void Set(float newX, float newY, float newZ) {
    x = newX;
    y = newY;
    z = newZ;
  }
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Unit vector, or zero when the length is not above kEpsilon.
  Vector3 normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  bool Equals(const Vector3& other) const { return x == other.x && y == other.y && z == other.z; }

  static Vector3 Normalize(const Vector3& value);
  static float Magnitude(const Vector3& v) { return v.magnitude(); }
  static float SqrMagnitude(const Vector3& v) { return v.sqrMagnitude(); }
  static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(const Vector3& a, const Vector3& b);
  // Unsigned angle in degrees (0..180), 0 when either vector is (nearly) zero.
  static float Angle(const Vector3& from, const Vector3& to);
  // Angle() signed by which side of `axis` the turn from `from` to `to` goes (left-handed: clockwise
  // seen from the tip of the axis is positive).
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
  // Critically damped spring; the overshoot test is on the whole vector. deltaTime is normally the frame's.
  static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
  // Zero when onNormal is zero.
  static Vector3 Project(const Vector3& vector, const Vector3& onNormal);
  // The vector itself when planeNormal is zero.
  static Vector3 ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal);
  static Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);
  static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Min(const Vector3& a, const Vector3& b);
  static Vector3 Max(const Vector3& a, const Vector3& b);
  static Vector3 ClampMagnitude(const Vector3& vector, float maxLength);

  Vector3& operator+=(const Vector3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(const Vector3& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float d) {
    x *= d;
    y *= d;
    z *= d;
    return *this;
  }
  Vector3& operator/=(float d) {
    x /= d;
    y /= d;
    z /= d;
    return *this;
  }
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vector3 operator-(const Vector3& a) { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(const Vector3& a, float d) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vector3 operator*(float d, const Vector3& a) { return {a.x * d, a.y * d, a.z * d}; }
constexpr Vector3 operator/(const Vector3& a, float d) { return {a.x / d, a.y / d, a.z / d}; }
// Approximate: squared distance below kEpsilon².
constexpr bool operator==(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz < Vector3::kEpsilon * Vector3::kEpsilon;
}
constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

constexpr Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}

}  // namespace engine
