// Frustum planes of a camera and box culling against them.

#include <gtest/gtest.h>

#include <cmath>

#include "MathExpect.h"
#include "platform/math/GeometryUtility.h"

using engine::Bounds;
using engine::GeometryUtility;
using engine::Matrix4x4;
using engine::Plane;
using engine::Quaternion;
using engine::Vector3;
using math_test::Near;

namespace {

// What a camera at `position` with `rotation` sees through a perspective projection: the world-to-camera
// matrix flips z, so the camera looks down +z in the world and down -z in camera space.
Matrix4x4 WorldToProjection(const Vector3& position, const Quaternion& rotation, float fov, float zNear, float zFar) {
  // The product applies its right-hand factor first, so a world point enters the camera's own
  // frame before z is mirrored. With the camera at the origin and no rotation, {0, 0, 5} becomes
  // {0, 0, -5}, on the side that Perspective treats as visible. Swapping the factors would mirror
  // the world before the camera's pose is undone.
  const Matrix4x4 worldToCamera =
      Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(position, rotation, Vector3::one()).inverse();
  return Matrix4x4::Perspective(fov, 1.0f, zNear, zFar) * worldToCamera;
}

// The normal and distance describe a plane on which Dot(normal, p) + distance is 0; the index
// selects the entry in the returned planes.
struct PlaneCase {
  int index;
  Vector3 normal;
  float distance;
};

TEST(GeometryUtilityTest, FrustumPlanesComeInOrderWithUnitNormalsPointingInwards) {
  // 90 degrees square: the side planes lean at 45 degrees.
  const float s = std::sqrt(0.5f);
  // The side planes all pass through the camera at the origin, so their distance is 0. The near
  // plane lies at z = 1, where 1 - 1 = 0, and the far plane at z = 10, where -10 + 10 = 0.
  const PlaneCase atOrigin[] = {
      {GeometryUtility::kLeft, {s, 0, s}, 0},   {GeometryUtility::kRight, {-s, 0, s}, 0},
      {GeometryUtility::kBottom, {0, s, s}, 0}, {GeometryUtility::kTop, {0, -s, s}, 0},
      {GeometryUtility::kNear, {0, 0, 1}, -1},  {GeometryUtility::kFar, {0, 0, -1}, 10},
  };
  const auto planes = GeometryUtility::CalculateFrustumPlanes(WorldToProjection({}, Quaternion::identity(), 90, 1, 10));
  for (const PlaneCase& c : atOrigin) {
    EXPECT_TRUE(Near(planes[c.index].normal, c.normal)) << "plane " << c.index;
    EXPECT_NEAR(planes[c.index].distance, c.distance, 1e-3f) << "plane " << c.index;
  }

  // Moved to x = 5 and turned to look along +x: the near plane is one unit ahead, the left side is +z.
  const auto turned =
      GeometryUtility::CalculateFrustumPlanes(WorldToProjection({5, 0, 0}, Quaternion::Euler(0, 90, 0), 90, 1, 10));
  // Counted from x = 5, the near plane lies at x = 6 and the far plane at x = 15. The left plane
  // passes through the camera, so s * 5 + distance = 0 gives -5 * s.
  const PlaneCase turnedCases[] = {
      {GeometryUtility::kLeft, {s, 0, -s}, -5 * s},
      {GeometryUtility::kNear, {1, 0, 0}, -6},
      {GeometryUtility::kFar, {-1, 0, 0}, 15},
  };
  for (const PlaneCase& c : turnedCases) {
    EXPECT_TRUE(Near(turned[c.index].normal, c.normal)) << "turned plane " << c.index;
    EXPECT_NEAR(turned[c.index].distance, c.distance, 1e-3f) << "turned plane " << c.index;
  }
}

// Each point breaks at most one plane, so a swapped or flipped plane shows up under its own index.
struct PointCase {
  const char* name;
  Vector3 point;
  int outsidePlane;  // -1 when inside all six
};

TEST(GeometryUtilityTest, EachPointOutsideTheFrustumIsOutsideExactlyTheExpectedPlane) {
  const auto planes = GeometryUtility::CalculateFrustumPlanes(WorldToProjection({}, Quaternion::identity(), 90, 1, 10));
  // At z = 5 the view reaches from -5 to 5 sideways. For {-6, 0, 5} the left plane gives s * (-6 +
  // 5), which is negative, while the right plane gives s * (6 + 5), which is positive.
  const PointCase cases[] = {
      {"centre", {0, 0, 5}, -1},
      {"just inside the far plane", {0, 0, 9.9f}, -1},
      {"left", {-6, 0, 5}, GeometryUtility::kLeft},
      {"right", {6, 0, 5}, GeometryUtility::kRight},
      {"below", {0, -6, 5}, GeometryUtility::kBottom},
      {"above", {0, 6, 5}, GeometryUtility::kTop},
      {"between the camera and the near plane", {0, 0, 0.5f}, GeometryUtility::kNear},
      {"beyond the far plane", {0, 0, 11}, GeometryUtility::kFar},
  };
  for (const PointCase& c : cases) {
    for (int i = 0; i < 6; ++i) {
      // Normals point into the frustum, so a negative distance means outside.
      const bool outside = planes[static_cast<size_t>(i)].GetDistanceToPoint(c.point) < 0;
      // An expected index of -1 equals no i, so such a point must be inside every plane.
      EXPECT_EQ(outside, i == c.outsidePlane) << c.name << ", plane " << i;
    }
  }
}

struct BoxCase {
  const char* name;
  Bounds box;
  bool visible;
};

TEST(GeometryUtilityTest, TestPlanesAabbRejectsOnlyBoxesWhollyOutsideOnePlane) {
  const auto planes = GeometryUtility::CalculateFrustumPlanes(WorldToProjection({}, Quaternion::identity(), 90, 1, 10));
  // Bounds takes a centre and a full size. The box at z = 10.5 with size 2 spans 9.5 to 11.5 and
  // still touches the frustum, while the one at z = 12 with size 1 starts at 11.5, wholly beyond
  // the far plane at 10. The box around the camera reaches z = 2, past the near plane at 1, so it
  // counts as visible although its centre is outside.
  const BoxCase cases[] = {
      {"inside", Bounds({0, 0, 5}, {1, 1, 1}), true},
      {"straddling the left plane", Bounds({-5, 0, 5}, {2, 2, 2}), true},
      {"around the camera", Bounds({0, 0, 0}, {4, 4, 4}), true},
      {"reaching past the far plane", Bounds({0, 0, 10.5f}, {2, 2, 2}), true},
      {"behind the camera", Bounds({0, 0, -3}, {1, 1, 1}), false},
      {"beyond the far plane", Bounds({0, 0, 12}, {1, 1, 1}), false},
      {"off to the right", Bounds({20, 0, 5}, {1, 1, 1}), false},
  };
  for (const BoxCase& c : cases) {
    EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, c.box), c.visible) << c.name;
  }
}

}  // namespace
