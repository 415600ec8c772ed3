#pragma once
// Rotation as a unit quaternion, stored x, y, z, w. Euler angles are degrees applied about Z, then X,
// then Y: Euler(x, y, z) = AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
// == is approximate (dot product above 1 - kEpsilon, so q and -q differ); Equals() compares exactly.

#include "platform/math/Vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  static constexpr float kEpsilon = 0.000001f;

  // All zero, as the engine's default value; identity() is "no rotation".
  constexpr Quaternion() = default;
  constexpr Quaternion(float x0, float y0, float z0, float w0) : x(x0), y(y0), z(z0), w(w0) {}

  static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // 0..3 are x, y, z, w; other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  void Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
  }
  // Each angle in degrees in [0, 360).
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }
  // Unit length, or identity when the length is (nearly) zero.
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  bool Equals(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  // Angle in degrees [0, 360] and unit axis; the axis is (1, 0, 0) for (near) identity.
  void ToAngleAxis(float& angle, Vector3& axis) const;
  void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up()) { *this = LookRotation(view, up); }
  void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }

  static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
  static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
  // Identity for a zero axis; the axis need not be unit length.
  static Quaternion AngleAxis(float angleDegrees, const Vector3& axis);
  // Rotation whose forward is `forward` and whose up is as close to `upwards` as possible. Identity for a
  // zero forward; when forward and up are parallel the shortest turn from the world forward is used.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up());
  // Shortest rotation turning `from` into `to`; identity when either is zero.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
  // The conjugate: the inverse of a unit quaternion.
  static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
  static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations, 0 when they compare equal.
  static float Angle(const Quaternion& a, const Quaternion& b);
  // Spherical interpolation along the shorter arc; Slerp clamps t to [0, 1], SlerpUnclamped extrapolates
  // beyond b for t > 1 (and before a for t < 0) at the same angular rate.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Normalised linear interpolation along the shorter arc.
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Turns from towards to by at most maxDegreesDelta (negative values turn away).
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
  static Quaternion Normalize(const Quaternion& q);
};

// Hamilton product: rotating by a * b applies b first, then a.
Quaternion operator*(const Quaternion& a, const Quaternion& b);
// Rotates a point or direction.
Vector3 operator*(const Quaternion& rotation, const Vector3& point);
inline bool operator==(const Quaternion& a, const Quaternion& b) {
  return Quaternion::Dot(a, b) > 1.0f - Quaternion::kEpsilon;
}
inline bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

}  // namespace engine
