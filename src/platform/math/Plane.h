#pragma once
// A plane as a unit normal and a distance: points p on it satisfy Dot(normal, p) + distance = 0, and
// the normal points to the positive side.

#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"

namespace engine {

struct Plane {
  Vector3 normal;
  float distance = 0.0f;

  constexpr Plane() = default;
  // The normal is normalised.
  Plane(const Vector3& inNormal, const Vector3& inPoint);
  Plane(const Vector3& inNormal, float d);
  // Through three points; the normal follows Cross(b - a, c - a).
  Plane(const Vector3& a, const Vector3& b, const Vector3& c);

  void SetNormalAndPosition(const Vector3& inNormal, const Vector3& inPoint) { *this = Plane(inNormal, inPoint); }
  void Set3Points(const Vector3& a, const Vector3& b, const Vector3& c) { *this = Plane(a, b, c); }

  // Signed: positive on the side the normal points to.
  float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal, point) + distance; }
  // True on the positive side (points on the plane are not).
  bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
  bool SameSide(const Vector3& a, const Vector3& b) const;
  Vector3 ClosestPointOnPlane(const Vector3& point) const;
  // Distance along the ray to the plane in `enter`. False for rays parallel to the plane (enter = 0) and
  // for hits behind the origin (enter negative).
  bool Raycast(const Ray& ray, float& enter) const;
  void Flip() {
    normal = -normal;
    distance = -distance;
  }
  Plane flipped() const;
  void Translate(const Vector3& translation) { distance += Vector3::Dot(normal, translation); }
};

}  // namespace engine
