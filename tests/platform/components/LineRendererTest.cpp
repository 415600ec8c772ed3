// Line points by index: indexes outside the line are reported and change nothing.

#include <gtest/gtest.h>

#include "platform/components/LineRenderer.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::Vector3;

namespace {

using LineRendererTest = test_support::EngineTest;

// Sets up a line of two points and calls it with indexes on both sides of the valid range 0 to 1.
TEST_F(LineRendererTest, PointsOutOfRangeAreReportedAndIgnored) {
  auto* line = GameObject::Create("Line")->AddComponent<engine::LineRenderer>();
  line->SetPositionCount(2);
  line->SetPosition(1, {3, 0, 0});
  line->SetPosition(2, {9, 9, 9});
  line->SetPosition(-1, {9, 9, 9});
  EXPECT_EQ(line->GetPosition(5), Vector3(0, 0, 0));
  // One report each for the writes at 2 and -1 and the read at 5.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "out of bounds"), 3u);
  line->SetPositionCount(3);
  EXPECT_EQ(line->GetPosition(1), Vector3(3, 0, 0));
  // The new point is zero, not the rejected (9, 9, 9).
  EXPECT_EQ(line->GetPosition(2), Vector3(0, 0, 0));
}

}  // namespace
