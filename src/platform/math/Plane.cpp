/*
 * Builds planes and answers distance, side and ray queries; the constructors normalise the normal
 * because projecting a point onto the plane needs unit length.
 */
#include "platform/math/Plane.h"

#include "platform/math/Mathf.h"

namespace engine {

// distance reads normal, so normal must stay declared first in the struct.
Plane::Plane(const Vector3& inNormal, const Vector3& inPoint)
    : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}

Plane::Plane(const Vector3& inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

bool Plane::SameSide(const Vector3& a, const Vector3& b) const {
  const float da = GetDistanceToPoint(a);
  const float db = GetDistanceToPoint(b);
  return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

Vector3 Plane::ClosestPointOnPlane(const Vector3& point) const { return point - normal * GetDistanceToPoint(point); }

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float along = Vector3::Dot(ray.direction, normal);
  if (Mathf::Approximately(along, 0.0f)) {
    enter = 0.0f;
    return false;
  }
  // For normal (0, 1, 0), distance 0, an origin at y = 3 and direction (0, -1, 0), this is -3 / -1
  // = 3.
  enter = -GetDistanceToPoint(ray.origin) / along;
  return enter >= 0.0f;
}

Plane Plane::flipped() const {
  Plane p = *this;
  p.Flip();
  return p;
}

}  // namespace engine
