/*
 * Checks how a rectangle's size and place follow from its anchors, pivot, size delta and anchored
 * position, and that the setters work backwards from a wanted size or inset. In these tests rect()
 * is measured from the rectangle's own pivot and rectInParent() from the parent's pivot, both with
 * y growing upwards.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using ui_test::MakeRect;

// Compares field by field with float tolerance. A failure is reported at these lines, so callers
// in a loop add SCOPED_TRACE to tell which case it was.
void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.width, expected.width);
  EXPECT_FLOAT_EQ(actual.height, expected.height);
}

// The shared parent spans x from -100 to 100 and y from -50 to 50, which the expected numbers in
// the tests rest on.
class RectTransformTest : public test_support::EngineTest {
 protected:
  // 200 x 100 around its pivot in the middle.
  RectTransform* parent = MakeRect("Parent", {200, 100});
};

TEST_F(RectTransformTest, RectFollowsAnchorsPivotAndSizeDelta) {
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect rect, inParent;
  };
  // Size is the anchor span times the parent's size plus the size delta, so the first row has 200
  // - 20 = 180 by 100 - 10 = 90. Its centred pivot puts rect at -90, and the offset of 5 moves it
  // to -85 in the parent.
  const Case cases[] = {
      {"stretched, inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {5, 0}, {-90, -45, 180, 90}, {-85, -45, 180, 90}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {30, 20}, {-5, -5}, {-30, -20, 30, 20}, {65, 25, 30, 20}},
      {"left half", {0, 0}, {0.5f, 1}, {0, 0}, {10, 0}, {0, 0}, {0, 0, 110, 100}, {-100, -50, 110, 100}},
      {"stretched, pivot off centre",
       {0, 0},
       {1, 1},
       {0.25f, 1},
       {0, 0},
       {0, 0},
       {-50, -100, 200, 100},
       {-100, -50, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform* child = MakeRect("Child", c.sizeDelta, parent);
    child->SetAnchorMin(c.anchorMin);
    child->SetAnchorMax(c.anchorMax);
    child->SetPivot(c.pivot);
    child->SetAnchoredPosition(c.anchoredPosition);
    EXPECT_EQ(child->parentRect(), parent);
    ExpectRect(child->rect(), c.rect);
    ExpectRect(child->rectInParent(), c.inParent);
  }
}

TEST_F(RectTransformTest, AtTheTopTheRectIsItsOwnSize) {
  // The anchors are stretched on purpose: with no parent to span, the size must still be the size
  // delta alone.
  parent->SetAnchorMin({0, 0});
  parent->SetAnchorMax({1, 1});
  parent->SetPivot({0, 1});
  parent->SetSizeDelta({300, 200});
  parent->SetAnchoredPosition({7, 0});
  EXPECT_EQ(parent->parentRect(), nullptr);
  ExpectRect(parent->rect(), {0, -200, 300, 200});
  ExpectRect(parent->rectInParent(), {7, -200, 300, 200});

  // An object without a rectangle in between is a top as well.
  engine::GameObject* plain = engine::GameObject::Create("Plain");
  RectTransform* under = MakeRect("Under", {40, 30});
  under->transform()->SetParent(plain->transform(), false);
  under->SetAnchorMax({1, 1});
  ExpectRect(under->rect(), {-20, -15, 40, 30});
}

TEST_F(RectTransformTest, SettersSizeAndPlaceAgainstTheParent) {
  RectTransform* child = MakeRect("Child", {0, 0}, parent);
  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({1, 1});
  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150);
  child->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 40);
  EXPECT_FLOAT_EQ(child->rect().width, 150);
  EXPECT_FLOAT_EQ(child->rect().height, 40);
  // The anchors already span 200, so a width of 150 is stored as 150 - 200 = -50.
  EXPECT_FLOAT_EQ(child->sizeDelta().x, -50);

  struct Case {
    RectTransform::Edge edge;
    float inset, size;
    float position;  // x or y of the child's rectangle in the parent
  };
  // Right gives 100 - 10 - 40 = 50 and Top gives 50 - 5 - 20 = 25, since the position is that of
  // the lower-left corner.
  const Case cases[] = {{RectTransform::Edge::Left, 10, 40, -90},
                        {RectTransform::Edge::Right, 10, 40, 50},
                        {RectTransform::Edge::Top, 5, 20, 25},
                        {RectTransform::Edge::Bottom, 5, 20, -45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.edge));
    RectTransform* placed = MakeRect("Placed", {0, 0}, parent);
    placed->SetPivot({0.2f, 0.7f});  // the pivot must not move the result
    placed->SetInsetAndSizeFromParentEdge(c.edge, c.inset, c.size);
    const bool vertical = c.edge == RectTransform::Edge::Top || c.edge == RectTransform::Edge::Bottom;
    const Rect in = placed->rectInParent();
    EXPECT_FLOAT_EQ(vertical ? in.y : in.x, c.position);
    EXPECT_FLOAT_EQ(vertical ? in.height : in.width, c.size);
  }
}

}  // namespace
