#pragma once
// Frustum planes and box culling.

#include <array>
#include <span>

#include "platform/math/Bounds.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Plane.h"

namespace engine {

struct GeometryUtility final {
  GeometryUtility() = delete;

  // Indices into the plane array.
  static constexpr int kLeft = 0, kRight = 1, kBottom = 2, kTop = 3, kNear = 4, kFar = 5;

  // The six planes of the clip volume of worldToProjection (projection * worldToCamera), in the order
  // left, right, bottom, top, near, far; normals unit length and pointing into the frustum, so points
  // inside have GetDistanceToPoint >= 0.
  static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToProjection);
  // False when the box lies entirely on the negative side of any plane. Conservative: a box near a
  // frustum corner can pass without touching the frustum.
  static bool TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds);
};

}  // namespace engine
