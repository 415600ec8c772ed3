// Screen rectangles: minimum edges inside, maximum edges outside.

#include <gtest/gtest.h>

#include "MathExpect.h"
#include "platform/math/Rect.h"

using engine::Rect;
using engine::Vector2;

namespace {

// Each case holds one point and two expected answers: inside for the plain call and
// insideAllowingInverse for the call that passes true.
struct ContainsCase {
  Vector2 point;
  bool inside;
  bool insideAllowingInverse;
};

TEST(RectTest, ContainsIncludesTheMinimumEdgesOnly) {
  const Rect r(10, 20, 100, 50);
  // The area runs from x 10 up to 110 and y 20 up to 70, so (109.99, 69.99) is in while x = 110 or
  // y = 70 is already out.
  const ContainsCase cases[] = {
      {{50, 40}, true, true},    {{10, 20}, true, true},   {{109.99f, 69.99f}, true, true},
      {{110, 40}, false, false}, {{50, 70}, false, false}, {{9.99f, 40}, false, false},
  };
  for (const ContainsCase& c : cases) {
    EXPECT_EQ(r.Contains(c.point), c.inside) << engine::ToString(c.point);
    EXPECT_EQ(r.Contains(c.point, true), c.insideAllowingInverse) << engine::ToString(c.point);
  }
}

TEST(RectTest, NegativeSizesCountOnlyWhenInverseIsAllowed) {
  // The same area as (10, 20, 100, 50), described from its maximum corner.
  const Rect inverted(110, 70, -100, -50);
  // With negative sizes the included edge changes sides: (110, 70) is in, and x = 10, the far end
  // of the width, is out.
  const ContainsCase cases[] = {
      {{50, 40}, false, true},
      {{110, 70}, false, true},  // the inverted rectangle's own corner belongs to it
      {{10, 40}, false, false},
  };
  for (const ContainsCase& c : cases) {
    EXPECT_EQ(inverted.Contains(c.point), c.inside) << engine::ToString(c.point);
    EXPECT_EQ(inverted.Contains(c.point, true), c.insideAllowingInverse) << engine::ToString(c.point);
  }
}

TEST(RectTest, OverlapsNeedsSharedInterior) {
  const Rect r(0, 0, 10, 10);
  EXPECT_TRUE(r.Overlaps(Rect(5, 5, 10, 10)));
  EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // touching edges only
  // A width of -5 from x = 15 reaches back to 10, where r ends. The next one reaches 5, so with
  // the flag it shares x 5 to 10.
  EXPECT_FALSE(r.Overlaps(Rect(15, 5, -5, 5)));
  EXPECT_TRUE(r.Overlaps(Rect(15, 5, -10, 5), true));
}

}  // namespace
