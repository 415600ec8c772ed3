/*
 * Implements box growth, overlap, ray and nearest-point queries. The box is stored as centre and
 * half-extents, but most work is done on the min and max corners derived from them, and SetMinMax
 * converts corners back.
 */
#include "platform/math/Bounds.h"

#include <utility>

#include "platform/math/Mathf.h"

namespace engine {

// Corners are not sorted: minCorner must not exceed maxCorner on any axis, or the extents turn
// negative. Corners 2 and 6 give extents 2 and centre 4.
void Bounds::SetMinMax(const Vector3& minCorner, const Vector3& maxCorner) {
  extents = (maxCorner - minCorner) * 0.5f;
  center = minCorner + extents;
}

void Bounds::Encapsulate(const Vector3& point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }

// Two opposite corners are enough, since both boxes are axis-aligned.
void Bounds::Encapsulate(const Bounds& bounds) {
  Encapsulate(bounds.center - bounds.extents);
  Encapsulate(bounds.center + bounds.extents);
}

void Bounds::Expand(float amount) { Expand(Vector3{amount, amount, amount}); }

// Half goes to each side, so size 4 expanded by 2 becomes 6 around the same centre.
void Bounds::Expand(const Vector3& amount) { extents += amount * 0.5f; }

bool Bounds::Contains(const Vector3& point) const {
  const Vector3 lo = min();
  const Vector3 hi = max();
  return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z && point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
  const Vector3 lo = min();
  const Vector3 hi = max();
  const Vector3 otherLo = other.min();
  const Vector3 otherHi = other.max();
  return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y && lo.z <= otherHi.z &&
         hi.z >= otherLo.z;
}

bool Bounds::IntersectRay(const Ray& ray) const {
  float distance = 0.0f;
  return IntersectRay(ray, distance);
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  const Vector3 lo = min();
  const Vector3 hi = max();
  // Starting at 0 rejects boxes behind the origin, whose exit is negative, and makes a ray
  // starting inside report 0.
  float enter = 0.0f;
  float exit = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    const float origin = ray.origin[axis];
    const float direction = ray.direction[axis];
    if (direction == 0.0f) {
      // Parallel to this slab: the origin must already lie between its faces.
      if (origin < lo[axis] || origin > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - origin) / direction;
    float t1 = (hi[axis] - origin) / direction;
    // A negative direction meets the far face first: slab 2..4 from origin 6 with direction -1
    // gives 4 and 2, swapped to 2 and 4.
    if (t0 > t1) std::swap(t0, t1);
    enter = Mathf::Max(enter, t0);
    exit = Mathf::Min(exit, t1);
    if (enter > exit) return false;
  }
  // Written only on a hit, and measured in multiples of the direction's length.
  distance = enter;
  return true;
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const {
  const Vector3 lo = min();
  const Vector3 hi = max();
  return {Mathf::Clamp(point.x, lo.x, hi.x), Mathf::Clamp(point.y, lo.y, hi.y), Mathf::Clamp(point.z, lo.z, hi.z)};
}

float Bounds::SqrDistance(const Vector3& point) const {
  const Vector3 closest = ClosestPoint(point);
  return (point - closest).sqrMagnitude();
}

}  // namespace engine
