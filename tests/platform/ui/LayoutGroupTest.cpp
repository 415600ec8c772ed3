/*
 * Builds small trees of rectangles under row and column groups, forces a layout pass and compares
 * where each child ends up. Children state their wishes through a LayoutElement or a text label,
 * the group turns these into sizes and positions, and ForceRebuildLayoutImmediate makes the result
 * readable at once without running a frame. Expected placements are x, y, width and height, with y
 * counted downwards from the parent's top edge. A last test loads a group from JSON and clones it,
 * to check its settings and that the clone's padding is separate.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "UIFixture.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Instantiate.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/UITextLabel.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "support/EngineFixture.h"

namespace {

using engine::LayoutElement;
using engine::LayoutGroup;
using engine::LayoutRebuilder;
using engine::RectOffset;
using engine::RectTransform;
using engine::TextAnchor;
using engine::Vector2;
using ui_test::MakeRect;
using ui_test::Placement;
using ui_test::PlacementOf;

class LayoutGroupTest : public test_support::EngineTest {
 protected:
  // A child that prefers `preferred` but is 10 x 10 by itself, so it shows whether the group sized it.
  RectTransform* AddChild(RectTransform* parent, const std::string& name, Vector2 preferred) {
    // The rectangle's own 10 x 10 differs from the preferred sizes used in the tests, so a 10 x 10
    // result means that the group left the size alone.
    RectTransform* rect = MakeRect(name, {10, 10}, parent);
    auto* element = rect->gameObject()->AddComponent<LayoutElement>();
    element->SetPreferredWidth(preferred.x);
    element->SetPreferredHeight(preferred.y);
    return rect;
  }

  // Also stores the new rectangle in groupRect, so it has to run before any AddChild call that
  // uses that member. A second call makes another group and leaves groupRect pointing at the newer
  // one.
  template <class Group>
  Group* MakeGroup(Vector2 size) {
    groupRect = MakeRect("Group", size);
    return groupRect->gameObject()->AddComponent<Group>();
  }

  RectTransform* groupRect = nullptr;
};

TEST_F(LayoutGroupTest, GroupsPlaceTheirChildrenByAxisAlignmentSizingAndSpacing) {
  struct Case {
    const char* name;
    bool vertical;
    TextAnchor alignment;
    bool controlWidth, controlHeight, expandWidth, expandHeight;
    // The four values are the left, right, top and bottom padding, in that order.
    RectOffset padding;
    float spacing;
    bool reverse;
    std::array<Placement, 3> expected;  // children A, B, C preferring 40x20, 60x30, 20x10
  };
  // Worked example, the centred row: padding leaves 170 x 80, and the children with their gaps
  // need 40 + 60 + 20 + 2 * 5 = 130. Half of the spare 40 plus the left padding of 10 starts A at
  // x = 30. A is 20 tall, so its y is 5 + (80 - 20) / 2 = 35. In the expanded row, the spare 200 -
  // 140 = 60 is shared equally, so each child grows by 20 to 60, 80 and 40, and alignment has no
  // room left to act on.
  const Case cases[] = {
      {"row, upper left, sized",
       false,
       TextAnchor::UpperLeft,
       true,
       true,
       false,
       false,
       {},
       0,
       false,
       {{{0, 0, 40, 20}, {40, 0, 60, 30}, {100, 0, 20, 10}}}},
      {"row, centred, padded and spaced",
       false,
       TextAnchor::MiddleCenter,
       true,
       true,
       false,
       false,
       {10, 20, 5, 15},
       5,
       false,
       {{{30, 35, 40, 20}, {75, 30, 60, 30}, {140, 40, 20, 10}}}},
      {"row, lower right, expanded",
       false,
       TextAnchor::LowerRight,
       true,
       true,
       true,
       true,
       {},
       10,
       false,
       {{{0, 0, 60, 100}, {70, 0, 80, 100}, {160, 0, 40, 100}}}},
      {"row, lower centre, own sizes",
       false,
       TextAnchor::LowerCenter,
       false,
       false,
       false,
       false,
       {10, 10, 10, 10},
       0,
       false,
       {{{85, 80, 10, 10}, {95, 80, 10, 10}, {105, 80, 10, 10}}}},
      {"column, upper left, sized",
       true,
       TextAnchor::UpperLeft,
       true,
       true,
       false,
       false,
       {},
       0,
       false,
       {{{0, 0, 40, 20}, {0, 20, 60, 30}, {0, 50, 20, 10}}}},
      {"column, middle right, full width, padded",
       true,
       TextAnchor::MiddleRight,
       true,
       true,
       true,
       false,
       {10, 20, 5, 15},
       5,
       false,
       {{{10, 10, 170, 20}, {10, 35, 170, 30}, {10, 70, 170, 10}}}},
      {"column, lower left, expanded height",
       true,
       TextAnchor::LowerLeft,
       true,
       true,
       false,
       true,
       {},
       5,
       false,
       {{{0, 0, 40, 30}, {0, 35, 60, 40}, {0, 80, 20, 20}}}},
      {"column, centred, own sizes, reversed",
       true,
       TextAnchor::MiddleCenter,
       false,
       false,
       false,
       false,
       {},
       20,
       true,
       {{{95, 75, 10, 10}, {95, 45, 10, 10}, {95, 15, 10, 10}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cast gives both branches of the conditional a common type, since the row and column
    // groups are different classes.
    LayoutGroup* group = c.vertical ? static_cast<LayoutGroup*>(MakeGroup<engine::VerticalLayoutGroup>({200, 100}))
                                    : MakeGroup<engine::HorizontalLayoutGroup>({200, 100});
    // Every option is set in every case, so no row depends on the values a new group starts with.
    group->SetChildAlignment(c.alignment);
    group->SetChildControlWidth(c.controlWidth);
    group->SetChildControlHeight(c.controlHeight);
    group->SetChildForceExpandWidth(c.expandWidth);
    group->SetChildForceExpandHeight(c.expandHeight);
    group->SetPadding(c.padding);
    group->SetSpacing(c.spacing);
    group->SetReverseArrangement(c.reverse);
    // Children are always added in the order A, B, C. With reversed arrangement C is placed first,
    // so the last case has C at y = 15, B at 45 and A at 75.
    const RectTransform* children[] = {AddChild(groupRect, "A", {40, 20}), AddChild(groupRect, "B", {60, 30}),
                                       AddChild(groupRect, "C", {20, 10})};
    LayoutRebuilder::ForceRebuildLayoutImmediate(*groupRect);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(PlacementOf(*children[i]), c.expected[i]) << "child " << i;
  }
}

TEST_F(LayoutGroupTest, ChildrenThatAreHiddenOrIgnoreLayoutAreNeitherPlacedNorCounted) {
  auto* group = MakeGroup<engine::VerticalLayoutGroup>({200, 100});
  group->SetSpacing(5);
  RectTransform* first = AddChild(groupRect, "First", {40, 20});
  RectTransform* hidden = AddChild(groupRect, "Hidden", {40, 20});
  hidden->gameObject()->SetActive(false);
  RectTransform* ignored = AddChild(groupRect, "Ignored", {40, 20});
  ignored->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
  // An arbitrary position that the group would not produce, so the check below shows whether the
  // group moved this child.
  ignored->SetAnchoredPosition({3, 4});
  // A disabled element has no say: its row is there but wants no room.
  RectTransform* silent = AddChild(groupRect, "Silent", {40, 20});
  silent->GetComponent<LayoutElement>()->SetEnabled(false);
  RectTransform* last = AddChild(groupRect, "Last", {40, 20});

  LayoutRebuilder::ForceRebuildLayoutImmediate(*groupRect);
  // The silent child still counts as a row because only its element is disabled, while the hidden
  // child and the one ignoring layout drop out of the list.
  EXPECT_EQ(group->rectChildren(), (std::vector<RectTransform*>{first, silent, last}));
  EXPECT_EQ(PlacementOf(*first), (Placement{0, 0, 40, 20}));
  // It starts at 20 + 5 = 25 with no size, yet takes its spacing, so the last child follows at 25
  // + 0 + 5 = 30.
  EXPECT_EQ(PlacementOf(*silent), (Placement{0, 25, 0, 0}));
  EXPECT_EQ(PlacementOf(*last), (Placement{0, 30, 40, 20}));
  EXPECT_EQ(PlacementOf(*hidden), (Placement{95, 45, 10, 10}));  // left where it was
  EXPECT_EQ(ignored->anchoredPosition(), (Vector2{3, 4}));
  // Three rows and two gaps: 20 + 5 + 0 + 5 + 20. The hidden and ignored children add neither
  // height nor spacing.
  EXPECT_FLOAT_EQ(group->preferredHeight(), 50);
}

// The outer column gives the inner one its width first; the inner labels wrap to that width, and only
// then does each group add up the heights below it.
TEST_F(LayoutGroupTest, NestedGroupsSizeBottomUpAfterTheWidthsAreKnown) {
  // The width of 50 is narrower than the longest label's single line, which forces the wrapping
  // this test is about.
  auto* outer = MakeGroup<engine::VerticalLayoutGroup>({50, 400});
  outer->SetChildForceExpandWidth(true);
  RectTransform* innerRect = MakeRect("Inner", {10, 10}, groupRect);
  innerRect->gameObject()->AddComponent<engine::VerticalLayoutGroup>()->SetChildForceExpandWidth(true);
  auto label = [](RectTransform* parent, const char* text) {
    RectTransform* rect = MakeRect(text, {10, 10}, parent);
    auto* component = rect->gameObject()->AddComponent<engine::UITextLabel>();
    component->SetFontSize(10);  // characters 5 wide, lines 12 tall
    component->SetText(text);
    return rect;
  };
  RectTransform* wrapped = label(innerRect, "<b>aaaa bbbb cccc</b>");
  RectTransform* shortLine = label(innerRect, "dd");
  RectTransform* sibling = label(groupRect, "ee");

  LayoutRebuilder::ForceRebuildLayoutImmediate(*groupRect);
  // Tags take no room. At 5 units a character, "aaaa bbbb" needs 45 and fits in 50, while adding "
  // cccc" would need 70, so there are two lines of 12.
  EXPECT_EQ(PlacementOf(*wrapped), (Placement{0, 0, 50, 24}));  // "aaaa bbbb" / "cccc"
  EXPECT_EQ(PlacementOf(*shortLine), (Placement{0, 24, 50, 12}));
  // The inner height is 24 + 12 = 36, known only after the label has wrapped. Adding the 12 of the
  // sibling gives the outer preferred height of 48.
  EXPECT_EQ(PlacementOf(*innerRect), (Placement{0, 0, 50, 36}));
  EXPECT_EQ(PlacementOf(*sibling), (Placement{0, 36, 50, 12}));
  // The preferred width does not depend on the width given: 14 characters of 5 units make 70, even
  // though the group is 50 wide.
  EXPECT_FLOAT_EQ(outer->preferredWidth(), 70);  // the unwrapped line
  EXPECT_FLOAT_EQ(outer->preferredHeight(), 48);
}

// Content names the groups, their padding record and their alignment; a clone has a padding of its own.
TEST_F(LayoutGroupTest, GroupsAndLabelsLoadFromContentAndCloneTheirPadding) {
  std::vector<engine::GameObject*> roots;
  // The padding record names only two of its sides, and the alignment is given by its name rather
  // than by a number.
  ASSERT_TRUE(engine::ContentLoader::BuildScene(R"({"objects": [
    {"name": "Panel", "components": [
      {"type": "RectTransform", "properties": {"sizeDelta": [200, 100], "pivot": [0, 1]}},
      {"type": "HorizontalLayoutGroup", "properties": {"padding": {"left": 4, "top": 6}, "spacing": 3,
       "childAlignment": "MiddleCenter", "childForceExpandHeight": true, "reverseArrangement": true}}],
     "children": [
      {"name": "Row", "components": [
        {"type": "RectTransform", "properties": {"anchorMin": [0, 1], "anchorMax": [1, 1]}},
        {"type": "UITextLabel", "properties": {"text": "<i>Hi</i>", "fontSize": 10, "color": "#FF0000",
         "enableWordWrapping": false}},
        {"type": "LayoutElement", "properties": {"minWidth": 8, "flexibleWidth": 2}}]}]}]})",
                                                "panel.json", roots));
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_FALSE(log.Contains("Content:"));
  auto* group = roots[0]->GetComponent<engine::HorizontalLayoutGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->padding().left, 4);
  EXPECT_EQ(group->padding().top, 6);
  EXPECT_EQ(group->spacing(), 3);
  EXPECT_EQ(group->childAlignment(), TextAnchor::MiddleCenter);
  EXPECT_TRUE(group->childForceExpandHeight());
  EXPECT_TRUE(group->reverseArrangement());
  engine::GameObject* row = roots[0]->transform()->GetChild(0)->gameObject();
  auto* text = row->GetComponent<engine::UITextLabel>();
  // The parsed text drops the tags, while text() keeps them, as the check on the clone at the end
  // shows.
  EXPECT_EQ(text->GetParsedText(), "Hi");
  EXPECT_EQ(text->color(), engine::Color::red());
  EXPECT_FALSE(text->enableWordWrapping());
  EXPECT_EQ(row->GetComponent<LayoutElement>()->minWidth(), 8);
  EXPECT_EQ(row->GetComponent<RectTransform>()->anchorMax(), (Vector2{1, 1}));

  engine::GameObject* clone = engine::Instantiate(roots[0]);
  auto* cloneGroup = clone->GetComponent<engine::HorizontalLayoutGroup>();
  EXPECT_EQ(cloneGroup->padding().top, 6);
  // Writes through the reference that padding() returns. If the clone shared its padding with the
  // original, the original's top would become 9 as well.
  cloneGroup->padding().top = 9;
  EXPECT_EQ(group->padding().top, 6);
  EXPECT_EQ(clone->transform()->GetChild(0)->GetComponent<engine::UITextLabel>()->text(), "<i>Hi</i>");
}

}  // namespace
