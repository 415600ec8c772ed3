/*
 * Holds four floats by value and provides the arithmetic, length and comparison operations on
 * them. The static functions and the free operators return new values, while Set(), Normalize()
 * and the compound operators change the object itself. Both normalising members forward to the
 * static Normalize(), so the rule for tiny lengths sits in one place. Conversions to and from the
 * shorter vectors are explicit, so dropping or zero-filling components has to be spelled out.
 */
#pragma once
// Four-component float vector (homogeneous points, matrix columns and rows, shader parameters).
// == is approximate (squared distance below kEpsilon²); Equals() compares exactly.

#include <cmath>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  static constexpr float kEpsilon = 0.00001f;

  constexpr Vector4() = default;
  constexpr Vector4(float x0, float y0, float z0, float w0) : x(x0), y(y0), z(z0), w(w0) {}
  // w keeps its default of 0, so a homogeneous point with w = 1 needs the four-argument
  // constructor.
  constexpr Vector4(float x0, float y0, float z0) : x(x0), y(y0), z(z0) {}
  constexpr Vector4(float x0, float y0) : x(x0), y(y0) {}
  // Missing components are 0.
  constexpr explicit Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}
  constexpr explicit Vector4(const Vector2& v) : x(v.x), y(v.y) {}
  // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), not (1, 2, 3).
  constexpr explicit operator Vector3() const { return {x, y, z}; }
  constexpr explicit operator Vector2() const { return {x, y}; }

  static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  // 0..3 are x, y, z, w; other indices throw std::out_of_range.
  float& operator[](int index);
  float operator[](int index) const;

  void Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
  }
  // Large components overflow when squared: at 1e20 the square exceeds the float range and the
  // result is infinite.
  float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
  // Unit vector, or zero when the length is not above kEpsilon.
  Vector4 normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  bool Equals(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

  static Vector4 Normalize(const Vector4& value);
  static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Distance(const Vector4& a, const Vector4& b);
  static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
  static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t);
  static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
  // Zero when onNormal is zero.
  static Vector4 Project(const Vector4& a, const Vector4& onNormal);
  static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
  }
  static Vector4 Min(const Vector4& a, const Vector4& b);
  static Vector4 Max(const Vector4& a, const Vector4& b);

  Vector4& operator+=(const Vector4& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    w += o.w;
    return *this;
  }
  Vector4& operator-=(const Vector4& o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    w -= o.w;
    return *this;
  }
  // The factor is taken by value, so v *= v.x scales all four components by the original x even
  // though x is overwritten first.
  Vector4& operator*=(float d) {
    x *= d;
    y *= d;
    z *= d;
    w *= d;
    return *this;
  }
  Vector4& operator/=(float d) {
    x /= d;
    y /= d;
    z /= d;
    w /= d;
    return *this;
  }
};

constexpr Vector4 operator+(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
constexpr Vector4 operator-(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
constexpr Vector4 operator*(const Vector4& a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vector4 operator*(float d, const Vector4& a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
constexpr Vector4 operator/(const Vector4& a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
// Approximate: squared distance below kEpsilon².
constexpr bool operator==(const Vector4& a, const Vector4& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  const float dw = a.w - b.w;
  // The differences add up over the components: 0.000006 in one gives 3.6e-11, below the limit of
  // 1e-10, but in all four gives 1.44e-10 and the vectors differ. Equality is therefore not
  // transitive, which makes it unsuitable for hash keys.
  return dx * dx + dy * dy + dz * dz + dw * dw < Vector4::kEpsilon * Vector4::kEpsilon;
}
// A NaN component makes the comparison in == false, so such a vector is unequal even to itself.
constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

}  // namespace engine
