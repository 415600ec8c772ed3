/*
 * Measures, blends and steps 2D vectors with plain float arithmetic. Nothing is stored between
 * calls, so the caller of SmoothDamp holds the velocity and passes the same variable back on each
 * step. Where a vector is divided by its own length, a test comes first, so a zero-length vector
 * does not turn into NaN.
 */
#include "platform/math/Vector2.h"

#include <stdexcept>

#include "platform/math/Mathf.h"

namespace engine {

float& Vector2::operator[](int index) {
  switch (index) {
    case 0: return x;
    case 1: return y;
    default: throw std::out_of_range("Invalid Vector2 index");
  }
}

// Reuses the non-const overload so the index check lives in one place; the element is only read,
// so dropping const changes nothing.
float Vector2::operator[](int index) const { return const_cast<Vector2&>(*this)[index]; }

Vector2 Vector2::normalized() const {
  const float mag = magnitude();
  if (mag > kEpsilon) return *this / mag;
  return zero();
}

float Vector2::Distance(const Vector2& a, const Vector2& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
  // One square root covers both lengths: (3, 0) and (0, 2) give sqrt(9 * 4) = 6.
  const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < kEpsilonNormalSqrt) return 0.0f;
  // Rounding can push the cosine of parallel vectors just past 1, where the arc cosine is
  // undefined.
  const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
  // The 2D cross product supplies the sign: (1, 0) to (0, 1) gives 1, hence +90 degrees, and the
  // reverse gives -90.
  return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector2 Vector2::LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
  const float dx = target.x - current.x;
  const float dy = target.y - current.y;
  const float sqDist = dx * dx + dy * dy;
  // Squaring loses the sign, so a negative step, which moves away from the target, must be ruled
  // out before comparing. The zero test also protects the division by dist below.
  if (sqDist == 0.0f || (maxDistanceDelta >= 0.0f && sqDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  const float dist = std::sqrt(sqDist);
  return {current.x + dx / dist * maxDistanceDelta, current.y + dy / dist * maxDistanceDelta};
}

Vector2 Vector2::Reflect(const Vector2& inDirection, const Vector2& inNormal) {
  // The normal must be unit length, as nothing here divides by its length. Direction (1, -1) on
  // normal (0, 1) has factor 2 and gives (1, 1).
  const float factor = -2.0f * Dot(inNormal, inDirection);
  return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y};
}

Vector2 Vector2::Min(const Vector2& a, const Vector2& b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
Vector2 Vector2::Max(const Vector2& a, const Vector2& b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }

Vector2 Vector2::ClampMagnitude(const Vector2& vector, float maxLength) {
  const float sqrMag = vector.sqrMagnitude();
  if (sqrMag > maxLength * maxLength) {
    const float mag = std::sqrt(sqrMag);
    return {vector.x / mag * maxLength, vector.y / mag * maxLength};
  }
  return vector;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  // The floor keeps omega finite when smoothTime is zero or negative.
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  float changeX = current.x - target.x;
  float changeY = current.y - target.y;
  // Saved because target is moved below, while the overshoot test needs the real one.
  const Vector2 originalTo = target;

  const float maxChange = maxSpeed * smoothTime;
  const float maxChangeSq = maxChange * maxChange;
  const float sqDist = changeX * changeX + changeY * changeY;
  if (sqDist > maxChangeSq) {
    const float mag = std::sqrt(sqDist);
    changeX = changeX / mag * maxChange;
    changeY = changeY / mag * maxChange;
  }
  target.x = current.x - changeX;
  target.y = current.y - changeY;

  // Both temp values must be taken before the velocity is overwritten.
  const float tempX = (currentVelocity.x + omega * changeX) * deltaTime;
  const float tempY = (currentVelocity.y + omega * changeY) * deltaTime;
  currentVelocity.x = (currentVelocity.x - omega * tempX) * exp;
  currentVelocity.y = (currentVelocity.y - omega * tempY) * exp;
  float outX = target.x + (changeX + tempX) * exp;
  float outY = target.y + (changeY + tempY) * exp;

  // Never overshoot: stop at the target with zero velocity.
  const float origMinusCurrentX = originalTo.x - current.x;
  const float origMinusCurrentY = originalTo.y - current.y;
  const float outMinusOrigX = outX - originalTo.x;
  const float outMinusOrigY = outY - originalTo.y;
  if (origMinusCurrentX * outMinusOrigX + origMinusCurrentY * outMinusOrigY > 0.0f) {
    outX = originalTo.x;
    outY = originalTo.y;
    currentVelocity = zero();
  }
  return {outX, outY};
}

}  // namespace engine
