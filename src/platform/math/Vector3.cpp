/*
 * Implements the 3D vector operations: measuring, interpolating, projecting and moving toward a
 * target. Most work is written out per component, while decisions such as speed limits, arrival
 * and overshoot are made on the whole vector, so that the direction of travel does not depend on
 * the axes. Velocity for SmoothDamp lives with the caller, is updated in place and has to be
 * handed back on the next step.
 */
#include "platform/math/Vector3.h"

#include <stdexcept>

#include "platform/math/Mathf.h"

namespace engine {

float& Vector3::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: throw std::out_of_range("Invalid Vector3 index");
  }
}

float Vector3::operator[](int index) const { return const_cast<Vector3&>(*this)[index]; }

Vector3 Vector3::Normalize(const Vector3& value) {
  const float mag = value.magnitude();
  // A length of exactly kEpsilon also yields zero; dividing by smaller lengths would magnify
  // rounding noise into an arbitrary direction.
  if (mag > kEpsilon) return value / mag;
  return zero();
}

float Vector3::Distance(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
  const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  const float unsignedAngle = Angle(from, to);
  // Cross product from x to, in that order; swapping the operands would flip the sign of the
  // result. Only the sign of its dot product with axis is used, so axis need not be unit length.
  // Forward to right about up gives crossY = 1, hence +90 degrees.
  const float crossX = from.y * to.z - from.z * to.y;
  const float crossY = from.z * to.x - from.x * to.z;
  const float crossZ = from.x * to.y - from.y * to.x;
  return unsignedAngle * Mathf::Sign(axis.x * crossX + axis.y * crossY + axis.z * crossZ);
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  const float dx = target.x - current.x;
  const float dy = target.y - current.y;
  const float dz = target.z - current.z;
  const float sqDist = dx * dx + dy * dy + dz * dz;
  // Returns the target itself once it is within reach, so repeated calls end exactly on it instead
  // of hovering around it by rounding error.
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  const float dist = std::sqrt(sqDist);
  // Going from the origin to (0, 3, 4) with a step of 2, dist is 5 and the result is (0, 1.2,
  // 1.6).
  return {current.x + dx / dist * maxDistanceDelta, current.y + dy / dist * maxDistanceDelta,
          current.z + dz / dist * maxDistanceDelta};
}

Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Rational approximation of e^-x, the decay over this step: x = 1 gives 1 / 2.715, about 0.368.
  // With deltaTime 0 it is 1, and position and velocity stay as they were, apart from rounding.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  float changeX = current.x - target.x;
  float changeY = current.y - target.y;
  float changeZ = current.z - target.z;
  const Vector3 originalTo = target;

  // Limit the speed as a whole vector, so the direction is kept.
  const float maxChange = maxSpeed * smoothTime;
  const float maxChangeSq = maxChange * maxChange;
  const float sqDist = changeX * changeX + changeY * changeY + changeZ * changeZ;
  if (sqDist > maxChangeSq) {
    const float mag = std::sqrt(sqDist);
    changeX = changeX / mag * maxChange;
    changeY = changeY / mag * maxChange;
    changeZ = changeZ / mag * maxChange;
  }
  // Puts a temporary goal at the limited offset from current. When nothing was limited this is the
  // original target again, up to rounding.
  target.x = current.x - changeX;
  target.y = current.y - changeY;
  target.z = current.z - changeZ;

  // Spring step for the offset from the goal: temp combines the old velocity with the pull omega *
  // change, then offset and velocity both decay by exp. The velocity is overwritten only after all
  // temps are known.
  const float tempX = (currentVelocity.x + omega * changeX) * deltaTime;
  const float tempY = (currentVelocity.y + omega * changeY) * deltaTime;
  const float tempZ = (currentVelocity.z + omega * changeZ) * deltaTime;
  currentVelocity.x = (currentVelocity.x - omega * tempX) * exp;
  currentVelocity.y = (currentVelocity.y - omega * tempY) * exp;
  currentVelocity.z = (currentVelocity.z - omega * tempZ) * exp;
  float outX = target.x + (changeX + tempX) * exp;
  float outY = target.y + (changeY + tempY) * exp;
  float outZ = target.z + (changeZ + tempZ) * exp;

  // Never overshoot: stop at the target with zero velocity.
  const float origMinusCurrentX = originalTo.x - current.x;
  const float origMinusCurrentY = originalTo.y - current.y;
  const float origMinusCurrentZ = originalTo.z - current.z;
  const float outMinusOrigX = outX - originalTo.x;
  const float outMinusOrigY = outY - originalTo.y;
  const float outMinusOrigZ = outZ - originalTo.z;
  // The dot product of current-to-target and target-to-result is positive once the result lies
  // beyond the target. On one axis, current 0, target 10 and result 10.5 give 10 * 0.5 = 5, so the
  // result snaps back to 10.
  if (origMinusCurrentX * outMinusOrigX + origMinusCurrentY * outMinusOrigY + origMinusCurrentZ * outMinusOrigZ >
      0.0f) {
    outX = originalTo.x;
    outY = originalTo.y;
    outZ = originalTo.z;
    currentVelocity = zero();
  }
  return {outX, outY, outZ};
}

Vector3 Vector3::Project(const Vector3& vector, const Vector3& onNormal) {
  const float sqrMag = Dot(onNormal, onNormal);
  if (sqrMag < Mathf::Epsilon) return zero();
  const float dot = Dot(vector, onNormal);
  // Dividing by the squared length lets onNormal have any length: (3, 4, 0) onto (2, 0, 0) has dot
  // 6 and sqrMag 4, giving (3, 0, 0).
  return {onNormal.x * dot / sqrMag, onNormal.y * dot / sqrMag, onNormal.z * dot / sqrMag};
}

Vector3 Vector3::ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
  const float sqrMag = Dot(planeNormal, planeNormal);
  if (sqrMag < Mathf::Epsilon) return vector;
  const float dot = Dot(vector, planeNormal);
  // Subtracts the part along the normal, the same term Project returns, leaving the part that lies
  // in the plane.
  return {vector.x - planeNormal.x * dot / sqrMag, vector.y - planeNormal.y * dot / sqrMag,
          vector.z - planeNormal.z * dot / sqrMag};
}

Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal) {
  const float factor = -2.0f * Dot(inNormal, inDirection);
  return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y,
          factor * inNormal.z + inDirection.z};
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b) {
  // Chosen per component, so the result may equal neither input: (1, 5, 2) and (3, 4, 2) give (1,
  // 4, 2).
  return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}

Vector3 Vector3::Max(const Vector3& a, const Vector3& b) {
  return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

Vector3 Vector3::ClampMagnitude(const Vector3& vector, float maxLength) {
  const float sqrMag = vector.sqrMagnitude();
  // Comparing squares avoids the square root for vectors already within the limit, which are
  // returned unchanged.
  if (sqrMag > maxLength * maxLength) {
    const float mag = std::sqrt(sqrMag);
    return {vector.x / mag * maxLength, vector.y / mag * maxLength, vector.z / mag * maxLength};
  }
  return vector;
}

}  // namespace engine
