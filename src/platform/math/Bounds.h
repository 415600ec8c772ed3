#pragma once
// Axis-aligned box as centre and half-extents (mesh and renderer bounds, rooms). Boundaries belong to the
// box: Contains and Intersects include touching. == is approximate (Vector3 == on both fields).

#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  // Takes the full size, like the engine's constructor: extents = size / 2.
  constexpr Bounds(const Vector3& center0, const Vector3& size) : center(center0), extents(size * 0.5f) {}

  Vector3 size() const { return extents * 2.0f; }
  void SetSize(const Vector3& size) { extents = size * 0.5f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  // Moves one corner, keeping the other.
  void SetMin(const Vector3& value) { SetMinMax(value, max()); }
  void SetMax(const Vector3& value) { SetMinMax(min(), value); }
  void SetMinMax(const Vector3& minCorner, const Vector3& maxCorner);

  // Grows to include the point or box.
  void Encapsulate(const Vector3& point);
  void Encapsulate(const Bounds& bounds);
  // Grows the size (not the extents) by `amount` on every axis.
  void Expand(float amount);
  void Expand(const Vector3& amount);

  bool Contains(const Vector3& point) const;
  bool Intersects(const Bounds& other) const;
  // Slab test; `distance` is where the ray enters (0 when it starts inside).
  bool IntersectRay(const Ray& ray) const;
  bool IntersectRay(const Ray& ray, float& distance) const;
  // The point of the box nearest to `point` (the point itself when inside).
  Vector3 ClosestPoint(const Vector3& point) const;
  // Squared distance from the box to the point, 0 inside.
  float SqrDistance(const Vector3& point) const;
  bool Equals(const Bounds& o) const { return center.Equals(o.center) && extents.Equals(o.extents); }
};

inline bool operator==(const Bounds& a, const Bounds& b) { return a.center == b.center && a.extents == b.extents; }
inline bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }

}  // namespace engine
