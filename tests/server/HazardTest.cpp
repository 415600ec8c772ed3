// The shot a sweeping bar gives: the nearest bone, kicked the way the bar moved there.

#include <gtest/gtest.h>

#include <vector>

#include "server/world/Hazard.h"

namespace {

using devserver::world::BarSweep;
using devserver::world::ShotFromBar;
using engine::Vector3;

TEST(HazardTest, TheNearestBoneIsKickedTheWayTheBarMovedThere) {
  // A bar along x from 0 to 4; the far end moved towards +z, the near end stood (a turn about x = 0).
  const BarSweep turning{{0, 1, 0}, {4, 1, 0}, {0, 1, 0}, {4, 1, -0.4f}};
  const BarSweep still{{0, 1, 0}, {4, 1, 0}, {0, 1, 0}, {4, 1, 0}};
  struct Case {
    const char* name;
    BarSweep bar;
    std::vector<Vector3> bones;
    int32_t bone;
    Vector3 direction;
  };
  const Case cases[] = {
      {"the knee by the far end", turning, {{1, 2, 0.5f}, {3, 1, 0.2f}, {9, 1, 0}}, 1, {0, 0, 1}},
      {"past the end counts to the end", turning, {{5, 1, 0}, {2, 3, 0}}, 0, {0, 0, 1}},
      {"a bar that stands pushes away from its middle", still, {{2, 1, -1}}, 0, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shot = ShotFromBar(c.bar, c.bones, 6);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->bone, c.bone);
    EXPECT_NEAR((shot->force - c.direction * 6).magnitude(), 0, 1e-4f);
  }
  EXPECT_FALSE(ShotFromBar(turning, {}, 6));
}

}  // namespace
