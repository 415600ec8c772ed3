/*
 * Holds the longer vector operations, which work on their arguments and return new values.
 * Normalize and Project fall back to zero when the vector they divide by is too short, and
 * MoveTowards returns the target when no distance is left to divide by.
 */
#include "platform/math/Vector4.h"

#include <stdexcept>

#include "platform/math/Mathf.h"

namespace engine {

float& Vector4::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: throw std::out_of_range("Invalid Vector4 index");
  }
}

// The cast only reuses the switch above with its range check; the component is read and returned
// as a copy.
float Vector4::operator[](int index) const { return const_cast<Vector4&>(*this)[index]; }

Vector4 Vector4::Normalize(const Vector4& value) {
  const float mag = value.magnitude();
  if (mag > kEpsilon) return value / mag;
  return zero();
}

float Vector4::Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector4 Vector4::LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
  const Vector4 to = target - current;
  const float sqDist = to.sqrMagnitude();
  // The sign test keeps a negative step from being squared into a match, so such a step moves away
  // from the target. From (0,0,0,0) to (3,4,0,0) with step 2, 25 > 4, the distance is 5 and the
  // result is (1.2, 1.6, 0, 0).
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  const float dist = std::sqrt(sqDist);
  return {current.x + to.x / dist * maxDistanceDelta, current.y + to.y / dist * maxDistanceDelta,
          current.z + to.z / dist * maxDistanceDelta, current.w + to.w / dist * maxDistanceDelta};
}

Vector4 Vector4::Project(const Vector4& a, const Vector4& onNormal) {
  const float sqrMag = Dot(onNormal, onNormal);
  if (sqrMag < Mathf::Epsilon) return zero();
  // Dividing by the squared length means onNormal need not be a unit vector: (3,4,0,0) onto
  // (2,0,0,0) scales by 6 / 4 = 1.5 and gives (3,0,0,0).
  return onNormal * (Dot(a, onNormal) / sqrMag);
}

Vector4 Vector4::Min(const Vector4& a, const Vector4& b) {
  return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
}

Vector4 Vector4::Max(const Vector4& a, const Vector4& b) {
  return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
}

}  // namespace engine
