/*
 * Checks the quaternion helpers in Mathq against known rotations: rebuilding w from the other
 * three parts, the forward axis, and its level heading. Each test feeds quaternions straight to
 * one static function, with no shared state, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "replication/Mathq.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

// w is the root of t = 1 - x² - y² - z², so it is never negative. For the over-long parts t = 1 -
// 0.64 - 0.36 - 0.01 = -0.01, which must give 0.
TEST(MathqTest, GetWFromXYZ) {
  struct Case {
    std::string name;
    Quaternion q;
    float w;
  };
  const Case cases[] = {
      {"identity", {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f},
      {"half turn", {1.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
      {"over-long parts", {0.8f, 0.6f, 0.1f, 0.0f}, 0.0f},  // t < 0: no NaN
      {"quarter turn", {0.0f, 0.70710677f, 0.0f, 0.0f}, 0.70710677f},
      {"given w is ignored", {0.5f, 0.5f, 0.5f, -3.0f}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float w = Mathq::GetWFromXYZ(c.q);
    EXPECT_FALSE(std::isnan(w));
    EXPECT_FLOAT_EQ(w, c.w);
  }
}

TEST(MathqTest, ForwardMatchesRotatingTheForwardAxis) {
  const Quaternion rotations[] = {
      Quaternion::identity(),
      Quaternion::Euler(0.0f, 90.0f, 0.0f),
      Quaternion::Euler(30.0f, -45.0f, 10.0f),
      Quaternion::Euler(-80.0f, 200.0f, 0.0f),
  };
  for (const Quaternion& q : rotations) {
    SCOPED_TRACE(testing::Message() << q.x << " " << q.y << " " << q.z << " " << q.w);
    const Vector3 expected = q * Vector3(0.0f, 0.0f, 1.0f);
    const Vector3 forward = Mathq::GetForward(q);
    EXPECT_NEAR(forward.x, expected.x, 1e-6f);
    EXPECT_NEAR(forward.y, expected.y, 1e-6f);
    EXPECT_NEAR(forward.z, expected.z, 1e-6f);
  }
}

// The heading is scaled back to unit length, so a 60 degree pitch does not shorten it. The
// result's y holds the world z.
TEST(MathqTest, ForwardFlattened) {
  struct Case {
    std::string name;
    Quaternion q;
    float x;
    float z;
  };
  const Case cases[] = {
      {"identity", Quaternion::identity(), 0.0f, 1.0f},
      {"turned right", Quaternion::Euler(0.0f, 90.0f, 0.0f), 1.0f, 0.0f},
      {"pitched keeps heading", Quaternion::Euler(60.0f, 180.0f, 0.0f), 0.0f, -1.0f},
      {"diagonal", Quaternion::Euler(-20.0f, 45.0f, 0.0f), 0.70710677f, 0.70710677f},
      {"straight down", Quaternion::Euler(90.0f, 30.0f, 0.0f), 0.0f, 0.0f},
      {"straight up", Quaternion::Euler(-90.0f, 0.0f, 0.0f), 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::Vector2 flat = Mathq::GetForwardFlattened(c.q);
    EXPECT_NEAR(flat.x, c.x, 1e-5f);
    EXPECT_NEAR(flat.y, c.z, 1e-5f);
  }
}

// Exact comparison matters: scaling a rounding remainder up to unit length would produce an
// arbitrary heading.
TEST(MathqTest, LookingStraightDownIsExactlyZero) {
  // Pitched 90 degrees down: the forward is (0, -1, 0) up to rounding and has no heading at all.
  const engine::Vector2 flat = Mathq::GetForwardFlattened({0.70710677f, 0.0f, 0.0f, 0.70710677f});
  EXPECT_EQ(flat.x, 0.0f);
  EXPECT_EQ(flat.y, 0.0f);
}

}  // namespace
