#include "platform/math/GeometryUtility.h"

#include <cmath>

namespace engine {

namespace {

// The clip-space half-space row3 + sign * row >= 0 as a world-space plane with a unit normal.
Plane ClipPlane(const Vector4& row, const Vector4& row3, float sign) {
  const Vector4 p = row3 + row * sign;
  const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  Plane plane;
  if (length == 0.0f) return plane;
  plane.normal = {p.x / length, p.y / length, p.z / length};
  plane.distance = p.w / length;
  return plane;
}

}  // namespace

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& worldToProjection) {
  const Vector4 row0 = worldToProjection.GetRow(0);
  const Vector4 row1 = worldToProjection.GetRow(1);
  const Vector4 row2 = worldToProjection.GetRow(2);
  const Vector4 row3 = worldToProjection.GetRow(3);
  // Inside the clip volume -w <= x, y, z <= w.
  std::array<Plane, 6> planes;
  planes[kLeft] = ClipPlane(row0, row3, 1.0f);
  planes[kRight] = ClipPlane(row0, row3, -1.0f);
  planes[kBottom] = ClipPlane(row1, row3, 1.0f);
  planes[kTop] = ClipPlane(row1, row3, -1.0f);
  planes[kNear] = ClipPlane(row2, row3, 1.0f);
  planes[kFar] = ClipPlane(row2, row3, -1.0f);
  return planes;
}

bool GeometryUtility::TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds) {
  for (const Plane& plane : planes) {
    // How far the box reaches along the normal from its centre.
    const float reach = bounds.extents.x * std::fabs(plane.normal.x) + bounds.extents.y * std::fabs(plane.normal.y) +
                        bounds.extents.z * std::fabs(plane.normal.z);
    if (plane.GetDistanceToPoint(bounds.center) + reach < 0.0f) return false;
  }
  return true;
}

}  // namespace engine
