/*
 * Draws many values from the seeded generator and checks the bounds of its integer, float, circle
 * and sphere results. Each case sets its own seed first, so a failure comes back on the next run,
 * and a further case checks that equal seeds give equal sequences.
 */
#include <algorithm>
#include <climits>

#include "platform/services/ServicesFixture.h"

namespace services_test {
namespace {

using engine::Random;

class RandomTest : public ServicesTest {};

TEST_F(RandomTest, IntRangeStaysWithinMinInclusiveMaxExclusive) {
  struct Case {
    int min;
    int max;
  };
  const Case cases[] = {{0, 2}, {0, 3125}, {-5, 5}, {1, 2}, {INT_MIN, INT_MAX}, {-3, -1}};
  Random::InitState(42);
  for (const Case& c : cases) {
    bool sawMin = false;
    for (int i = 0; i < 20000; ++i) {
      const int v = Random::Range(c.min, c.max);
      ASSERT_GE(v, c.min) << c.min << ".." << c.max;
      ASSERT_LT(v, c.max) << c.min << ".." << c.max;
      sawMin = sawMin || v == c.min;
    }
    // Only narrow ranges must hit their minimum within 20000 draws. The widening cast matters
    // because INT_MAX - INT_MIN does not fit in an int.
    if (static_cast<long long>(c.max) - c.min <= 10) {
      EXPECT_TRUE(sawMin) << c.min << ".." << c.max;
    }
  }
  // An empty or inverted range gives its minimum.
  EXPECT_EQ(Random::Range(7, 7), 7);
  EXPECT_EQ(Random::Range(9, 2), 9);
}

TEST_F(RandomTest, FloatRangeStaysWithinBothEnds) {
  struct Case {
    float min;
    float max;
  };
  // An inverted range still lies between its two ends.
  const Case cases[] = {{0.0f, 1.0f}, {-1.0f, 1.0f}, {5.0f, 90.0f}, {3.0f, 3.0f}, {5.0f, 1.0f}};
  Random::InitState(3);
  for (const Case& c : cases) {
    // Sorting the ends lets one check serve inverted cases: {5, 1} gives low 1 and high 5.
    const float low = std::min(c.min, c.max);
    const float high = std::max(c.min, c.max);
    for (int i = 0; i < 20000; ++i) {
      const float v = Random::Range(c.min, c.max);
      ASSERT_GE(v, low) << c.min << ".." << c.max;
      ASSERT_LE(v, high) << c.min << ".." << c.max;
    }
  }
}

TEST_F(RandomTest, SeedMakesARunRepeatable) {
  auto draw = [] {
    std::vector<float> values;
    for (int i = 0; i < 8; ++i) values.push_back(Random::Range(-1.0f, 1.0f));
    // An integer draw after the eight float draws checks that both kinds repeat from one seed.
    values.push_back(static_cast<float>(Random::Range(0, 1000)));
    return values;
  };
  Random::InitState(7);
  const auto first = draw();
  Random::InitState(7);
  EXPECT_EQ(draw(), first);
}

TEST_F(RandomTest, PointsLieInsideOrOnTheUnitShapes) {
  Random::InitState(1);
  for (int i = 0; i < 2000; ++i) {
    const float v = Random::value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const auto c = Random::insideUnitCircle();
    // The small margin allows for float rounding when the squares of a point on the rim are
    // summed.
    ASSERT_LE(c.x * c.x + c.y * c.y, 1.0f + 1e-6f);
    const auto s = Random::insideUnitSphere();
    ASSERT_LE(s.x * s.x + s.y * s.y + s.z * s.z, 1.0f + 1e-6f);
    const auto o = Random::onUnitSphere();
    ASSERT_NEAR(o.x * o.x + o.y * o.y + o.z * o.z, 1.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace services_test
