#include "platform/math/Quaternion.h"

#include <cmath>
#include <stdexcept>

#include "platform/math/Mathf.h"

namespace engine {

namespace {

// Below this |cos(pitch)| the pitch is treated as exactly +-90 degrees: yaw and roll turn about the same
// axis, so the roll is folded into the yaw. Small enough that the folded rotation differs by < 0.01 degree.
constexpr float kGimbalCosine = 0.0001f;

// Below this sine of the half angle two rotations are too close for the slerp weights; lerp instead.
constexpr float kSlerpMinSine = 0.000001f;

// Below this sine two unit directions count as parallel: their cross product is rounding noise.
constexpr float kParallelSine = 0.000001f;

// Degrees in [0, 360); also turns -0 into +0.
float WrapDegrees(float degrees) {
  if (degrees < 0.0f) degrees += 360.0f;
  if (degrees >= 360.0f) degrees -= 360.0f;
  return degrees + 0.0f;
}

// Rotation whose columns are the orthonormal basis (right, up, forward).
Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
  const float m00 = r.x, m10 = r.y, m20 = r.z;
  const float m01 = u.x, m11 = u.y, m21 = u.z;
  const float m02 = f.x, m12 = f.y, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Take the square root of the largest diagonal term, so the division stays well conditioned.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}

Quaternion Negated(const Quaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

}  // namespace

float& Quaternion::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw std::out_of_range("Invalid Quaternion index");
  }
}

float Quaternion::operator[](int index) const { return const_cast<Quaternion&>(*this)[index]; }

Vector3 Quaternion::eulerAngles() const {
  const Quaternion q = normalized();
  // The rotation matrix entries the Z-X-Y order needs: R = Ry * Rx * Rz.
  const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
  const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
  const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
  const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
  const float cosPitch = std::sqrt(m10 * m10 + m11 * m11);
  const float pitch = std::atan2(-m12, cosPitch);
  float yaw;
  float roll;
  if (cosPitch > kGimbalCosine) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
    yaw = std::atan2(-m20, m00);
    roll = 0.0f;
  }
  return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees(yaw * Mathf::Rad2Deg), WrapDegrees(roll * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  const Quaternion q = normalized();
  const float cosHalf = Mathf::Clamp(q.w, -1.0f, 1.0f);
  angle = 2.0f * std::acos(cosHalf) * Mathf::Rad2Deg;
  const float sinHalf = std::sqrt(1.0f - cosHalf * cosHalf);
  if (sinHalf < kSlerpMinSine) {
    axis = Vector3::right();
    return;
  }
  axis = Vector3{q.x / sinHalf, q.y / sinHalf, q.z / sinHalf}.normalized();
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
  const float hx = xDegrees * Mathf::Deg2Rad * 0.5f;
  const float hy = yDegrees * Mathf::Deg2Rad * 0.5f;
  const float hz = zDegrees * Mathf::Deg2Rad * 0.5f;
  const float sx = std::sin(hx), cx = std::cos(hx);
  const float sy = std::sin(hy), cy = std::cos(hy);
  const float sz = std::sin(hz), cz = std::cos(hz);
  // AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward), multiplied out.
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

Quaternion Quaternion::AngleAxis(float angleDegrees, const Vector3& axis) {
  const float length = axis.magnitude();
  if (length < Vector3::kEpsilon) return identity();
  const float half = angleDegrees * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(half) / length;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
  const Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  const Vector3 r = Vector3::Cross(upwards, f).normalized();
  if (r.sqrMagnitude() == 0.0f) return FromToRotation(Vector3::forward(), f);
  return FromBasis(r, Vector3::Cross(f, r), f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  const Vector3 cross = Vector3::Cross(a, b);
  const float sine = cross.magnitude();
  const float cosine = Vector3::Dot(a, b);
  if (sine < kParallelSine) {
    if (cosine > 0.0f) return identity();
    // Opposite directions: any axis perpendicular to `from` gives a shortest turn.
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < kEpsilon) axis = Vector3::Cross(Vector3::up(), a);
    axis = axis.normalized();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  // The angle from both sine and cosine stays accurate for nearly opposite directions, where the
  // (a x b, 1 + a.b) shortcut loses the small w to cancellation. There the cross product's rounding
  // also tilts it towards `from`, which a near half turn magnifies, so make it perpendicular again.
  // Divided by hand: normalized() would give zero for an axis this short.
  const Vector3 axis = cross - a * Vector3::Dot(cross, a);
  const float half = std::atan2(sine, cosine) * 0.5f;
  const float s = std::sin(half) / axis.magnitude();
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  const float dot = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
  return dot > 1.0f - kEpsilon ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  const Quaternion to = Dot(a, b) < 0.0f ? Negated(b) : b;
  // The angle from |a - b| and |a + b| stays accurate for nearly equal rotations, unlike acos(dot).
  const Quaternion diff{a.x - to.x, a.y - to.y, a.z - to.z, a.w - to.w};
  const Quaternion sum{a.x + to.x, a.y + to.y, a.z + to.z, a.w + to.w};
  const float theta = 2.0f * std::atan2(std::sqrt(Dot(diff, diff)), std::sqrt(Dot(sum, sum)));
  const float sinTheta = std::sin(theta);
  if (sinTheta < kSlerpMinSine) return LerpUnclamped(a, to, t);
  const float wa = std::sin((1.0f - t) * theta) / sinTheta;
  const float wb = std::sin(t * theta) / sinTheta;
  return Normalize({wa * a.x + wb * to.x, wa * a.y + wb * to.y, wa * a.z + wb * to.z, wa * a.w + wb * to.w});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  const Quaternion to = Dot(a, b) < 0.0f ? Negated(b) : b;
  return Normalize({a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t, a.w + (to.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
  const float length = std::sqrt(Dot(q, q));
  if (length < kEpsilon) return identity();
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(const Quaternion& rotation, const Vector3& point) {
  const float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
  const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
  const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
  const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
  return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
          (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
          (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
}

}  // namespace engine
