// Planes: construction, signed distances, sides and ray hits.

#include <gtest/gtest.h>

#include "MathExpect.h"
#include "platform/math/Plane.h"

using engine::Plane;
using engine::Ray;
using engine::Vector3;
using math_test::Near;

namespace {

// A point and its signed distance, positive on the side the normal points to.
struct DistanceCase {
  Vector3 point;
  float distance;
};

TEST(PlaneTest, DistanceIsSignedAlongTheNormal) {
  // y = 2, normal given unnormalised.
  const Plane plane({0, 5, 0}, Vector3{3, 2, -7});
  EXPECT_TRUE(Near(plane.normal, Vector3::up()));
  EXPECT_FLOAT_EQ(plane.distance, -2);
  const DistanceCase cases[] = {{{0, 2, 0}, 0}, {{10, 5, 3}, 3}, {{-1, -1, 0}, -3}};
  for (const DistanceCase& c : cases) {
    EXPECT_FLOAT_EQ(plane.GetDistanceToPoint(c.point), c.distance) << engine::ToString(c.point);
    // The test is strict, so the point lying on the plane is not on its positive side.
    EXPECT_EQ(plane.GetSide(c.point), c.distance > 0) << engine::ToString(c.point);
  }
  EXPECT_TRUE(plane.SameSide({0, 3, 0}, {5, 9, 1}));
  EXPECT_FALSE(plane.SameSide({0, 3, 0}, {0, 1, 0}));
  EXPECT_TRUE(Near(plane.ClosestPointOnPlane({4, 9, -1}), {4, 2, -1}));
  EXPECT_FLOAT_EQ(plane.flipped().GetDistanceToPoint({10, 5, 3}), -3);
}

TEST(PlaneTest, ThreePointsGiveTheNormalOfTheirWinding) {
  // All three points have y = 1, hence the distance -1. Swapping two of them would reverse the
  // normal and the sign.
  const Plane plane({0, 1, 0}, {0, 1, 1}, {1, 1, 0});
  // Cross(b - a, c - a) = Cross(forward, right) = up.
  EXPECT_TRUE(Near(plane.normal, Vector3::up()));
  EXPECT_FLOAT_EQ(plane.distance, -1);
}

// The value of enter is checked for misses as well as hits.
struct RaycastCase {
  const char* name;
  Ray ray;
  bool hits;
  float enter;
};

TEST(PlaneTest, RaycastFindsHitsAheadOnly) {
  const Plane ground(Vector3::up(), Vector3::zero());
  // The ray normalises its direction, so enter is a true length: falling 3 units along {0, -1, 1}
  // takes 3 * sqrt(2). A plane behind the origin is a miss but still reports its negative
  // distance, a parallel ray reports 0, and the side from which the plane is hit does not matter.
  const RaycastCase cases[] = {
      {"straight down", Ray({0, 5, 0}, {0, -1, 0}), true, 5},
      {"slanted", Ray({0, 3, 0}, {0, -1, 1}), true, 3 * std::sqrt(2.0f)},
      {"from below, upwards", Ray({0, -2, 0}, {0, 1, 0}), true, 2},
      {"starting on the plane", Ray({1, 0, 1}, {0, -1, 0}), true, 0},
      {"pointing away", Ray({0, 5, 0}, {0, 1, 0}), false, -5},
      {"parallel", Ray({0, 5, 0}, {1, 0, 0}), false, 0},
  };
  for (const RaycastCase& c : cases) {
    // No case expects 123, so a call that leaves enter unwritten fails.
    float enter = 123;
    EXPECT_EQ(ground.Raycast(c.ray, enter), c.hits) << c.name;
    EXPECT_NEAR(enter, c.enter, 1e-5f) << c.name;
  }
}

}  // namespace
