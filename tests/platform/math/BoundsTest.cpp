// Axis-aligned boxes: growing, containment (boundaries included), overlap, rays and nearest points.

#include <gtest/gtest.h>

#include "MathExpect.h"
#include "platform/math/Bounds.h"

using engine::Bounds;
using engine::Ray;
using engine::Vector3;
using math_test::Near;

namespace {

// The box starts at -1 to 1 on each axis; taking in x = 3 moves only the right face, so the centre
// shifts to (-1 + 3) / 2 = 1 while the left face stays put.
TEST(BoundsTest, EncapsulateGrowsToIncludePointsAndBoxes) {
  Bounds b({0, 0, 0}, {2, 2, 2});
  b.Encapsulate(Vector3{3, 0, 0});
  EXPECT_TRUE(Near(b.min(), {-1, -1, -1}));
  EXPECT_TRUE(Near(b.max(), {3, 1, 1}));
  EXPECT_TRUE(Near(b.center, {1, 0, 0}));

  b.Encapsulate(Vector3{0, 0.5f, 0});  // already inside: unchanged
  EXPECT_TRUE(Near(b.max(), {3, 1, 1}));

  // This box spans -0.5 to 0.5 on x, -6 to -4 on y and -3 to 3 on z, so the union grows only on y
  // downwards and on z both ways.
  b.Encapsulate(Bounds({0, -5, 0}, {1, 2, 6}));
  EXPECT_TRUE(Near(b.min(), {-1, -6, -3}));
  EXPECT_TRUE(Near(b.max(), {3, 1, 3}));

  // Starting from an empty box at a point, as mesh bounds are built.
  Bounds fromPoint({4, 4, 4}, Vector3::zero());
  // The point lies above the start on x and below it on y, so one call has to move max.x to 6 and
  // min.y to 2; z keeps zero thickness.
  fromPoint.Encapsulate(Vector3{6, 2, 4});
  EXPECT_TRUE(Near(fromPoint.size(), {2, 2, 0}));
  EXPECT_TRUE(Near(fromPoint.center, {5, 3, 4}));

  // Expand adds its amount to the full size, half a unit per face, and gives thickness to the flat
  // z axis too.
  fromPoint.Expand(1);
  EXPECT_TRUE(Near(fromPoint.size(), {3, 3, 1}));
}

struct ContainsCase {
  Vector3 point;
  bool inside;
};

TEST(BoundsTest, ContainsIncludesTheFaces) {
  const Bounds b({1, 2, 3}, {2, 4, 6});  // from (0, 0, 0) to (2, 4, 6)
  const ContainsCase cases[] = {
      {{1, 2, 3}, true},       {{0, 0, 0}, true},        {{2, 4, 6}, true},  {{2, 1, 1}, true},
      {{2.001f, 1, 1}, false}, {{1, -0.001f, 1}, false}, {{1, 1, 7}, false},
  };
  for (const ContainsCase& c : cases) {
    EXPECT_EQ(b.Contains(c.point), c.inside) << engine::ToString(c.point, "F3");
  }
}

struct IntersectsCase {
  const char* name;
  Bounds other;
  bool intersects;
};

TEST(BoundsTest, IntersectsCountsTouchingBoxes) {
  const Bounds b({0, 0, 0}, {2, 2, 2});
  // b ends at x = 1. A box of size 2 centred at x = 2 starts exactly there and counts as touching,
  // while one centred at 2.1 starts at 1.1 and is apart. A gap on one axis is enough to separate
  // two boxes.
  const IntersectsCase cases[] = {
      {"overlapping", Bounds({1.5f, 0, 0}, {2, 2, 2}), true},
      {"inside", Bounds({0, 0, 0}, {0.5f, 0.5f, 0.5f}), true},
      {"touching a face", Bounds({2, 0, 0}, {2, 2, 2}), true},
      {"touching a corner", Bounds({2, 2, 2}, {2, 2, 2}), true},
      {"apart on x", Bounds({2.1f, 0, 0}, {2, 2, 2}), false},
      {"overlapping on x and y only", Bounds({0.5f, 0.5f, 3}, {2, 2, 2}), false},
  };
  for (const IntersectsCase& c : cases) {
    EXPECT_EQ(b.Intersects(c.other), c.intersects) << c.name;
    EXPECT_EQ(c.other.Intersects(b), c.intersects) << c.name << " (reversed)";
  }
}

struct RayCase {
  const char* name;
  Ray ray;
  bool hits;
  // Compared only when hits is true; the zeros in the missing rows are filler.
  float distance;
};

TEST(BoundsTest, IntersectRayReportsTheEntryDistance) {
  const Bounds b({0, 0, 0}, {2, 2, 2});
  // Distances are in world units because Ray normalises its direction: the diagonal runs from (-3,
  // -3) to (-1, -1), which is 2 * sqrt(2), not 2. A ray that starts inside reports 0 rather than
  // the distance to its exit.
  const RayCase cases[] = {
      {"head on", Ray({0, 0, -5}, {0, 0, 1}), true, 4},
      {"diagonal", Ray({-3, -3, 0}, {1, 1, 0}), true, 2 * std::sqrt(2.0f)},
      {"from inside", Ray({0.5f, 0, 0}, {1, 0, 0}), true, 0},
      {"parallel along a face", Ray({1, 0, -5}, {0, 0, 1}), true, 4},
      {"pointing away", Ray({0, 0, -5}, {0, 0, -1}), false, 0},
      {"parallel and beside", Ray({1.5f, 0, -5}, {0, 0, 1}), false, 0},
      {"passing by", Ray({-3, 0, -5}, {0, 1, 1}), false, 0},
  };
  for (const RayCase& c : cases) {
    // No expected distance is negative, so a hit that failed to write the output would show up.
    float distance = -1;
    EXPECT_EQ(b.IntersectRay(c.ray, distance), c.hits) << c.name;
    if (c.hits) {
      EXPECT_NEAR(distance, c.distance, 1e-5f) << c.name;
    }
  }
}

TEST(BoundsTest, ClosestPointAndSqrDistance) {
  const Bounds b({0, 0, 0}, {2, 2, 2});
  // Each axis is clamped on its own: 5 becomes 1, 0.5 stays and -3 becomes -1. The offset is then
  // (4, 0, -2), hence 16 + 4 below.
  EXPECT_TRUE(Near(b.ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1}));
  EXPECT_FLOAT_EQ(b.SqrDistance({5, 0.5f, -3}), 16 + 4);
  EXPECT_TRUE(Near(b.ClosestPoint({0.2f, 0.3f, 0.4f}), {0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(b.SqrDistance({0.2f, 0.3f, 0.4f}), 0.0f);
}

}  // namespace
