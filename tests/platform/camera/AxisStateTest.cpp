// Orbit axes: the gain on the per-frame change, wrapping headings and clamping heights.

#include <gtest/gtest.h>

#include "platform/camera/AxisState.h"

namespace {

using engine::AxisState;

// Feed adds input times gain to the value, then brings the sum back into range. A wrapped range is
// half open, so its maximum is never a result; a clamped one includes both ends.
TEST(AxisStateTest, FeedAppliesGainThenWrapsOrClamps) {
  struct Case {
    const char* name;
    AxisState axis;
    float input;
    float expected;
  };
  // Worked sums: 170 + 20 = 190, ten past the top, reads as -170; 725 less two full turns is 5.
  // With minimum 2 above maximum 1, the minimum wins.
  const Case cases[] = {
      {"gain scales the change", {0, -180, 180, true, 3}, 2, 6},
      {"heading wraps past the top", {170, -180, 180, true, 1}, 20, -170},
      {"heading wraps past the bottom", {-170, -180, 180, true, 1}, -20, 170},
      {"landing on the open end wraps to the start", {170, -180, 180, true, 1}, 10, -180},
      {"several turns in one frame", {0, -180, 180, true, 1}, 725, 5},
      {"height clamps at the top", {0.9f, 0, 1, false, 1}, 0.3f, 1},
      {"height clamps at the bottom", {0.1f, 0, 1, false, 1}, -0.3f, 0},
      {"an empty wrapped range holds its minimum", {5, 5, 5, true, 1}, 1, 5},
      {"an inverted range holds its minimum", {0, 2, 1, false, 1}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AxisState axis = c.axis;
    axis.Feed(c.input);
    EXPECT_NEAR(axis.value, c.expected, 1e-4f);
    // The axis remembers the raw input, before gain: 2 in the first case, although the value moves
    // by 6.
    EXPECT_EQ(axis.inputAxisValue, c.input);
  }
}

}  // namespace
