/*
 * Drives the engine's buttons, toggles, dropdowns, sliders, input fields and scroll views by
 * calling their methods directly, then checks the state they end in. Where change events matter, a
 * listener appends what it hears to a vector, so one comparison covers the order of events as well
 * as the absence of extra ones. The fixtures build on the canvas and event system of
 * InterfaceTest, and the derived ones add a group of three toggles or a scroll view before the
 * test body runs. Other tests build controls from JSON or clone them, to check that settings and
 * references survive. Start-up behaviour, such as a group choosing a toggle, is checked after a
 * call to Frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Instantiate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UITextLabel.h"

namespace {

using engine::GameObject;
using engine::Toggle;
using engine::ToggleGroup;
using engine::Vector2;

class ControlsTest : public ui_test::InterfaceTest {
 protected:
  // Puts the control in a 100 x 30 box of its own on the canvas. All boxes share the same corner
  // and overlap, which does not matter here because the tests call the controls directly instead
  // of sending pointer rays. T cannot be deduced, so the caller names it.
  template <class T>
  T* MakeControl(const std::string& name) {
    return MakeBox(name, canvas->gameObject(), {0, 0, 100, 30})->AddComponent<T>();
  }
};

TEST_F(ControlsTest, OnlyUsableButtonsAndTogglesRespondToPresses) {
  struct Case {
    const char* name;
    bool interactable, enabled, active;
    bool responds;
  };
  // Each row after the first clears exactly one of the three conditions, so a failing row names
  // the condition that was not respected.
  const Case cases[] = {
      {"usable", true, true, true, true},
      {"not interactable", false, true, true, false},
      {"component disabled", true, false, true, false},
      {"object hidden", true, true, false, false},
  };
  for (const Case& c : cases) {
    int clicks = 0;
    auto* button = MakeControl<engine::Button>(std::string(c.name) + " button");
    auto* toggle = MakeControl<Toggle>(std::string(c.name) + " toggle");
    button->onClick.Subscribe([&clicks] { ++clicks; });
    // The two pointers have different types, so both are cast to their common base to fit in one
    // initializer list.
    for (engine::Selectable* control :
         {static_cast<engine::Selectable*>(button), static_cast<engine::Selectable*>(toggle)}) {
      control->SetInteractable(c.interactable);
      control->SetEnabled(c.enabled);
      control->gameObject()->SetActive(c.active);
    }
    button->Press();
    toggle->Press();
    EXPECT_EQ(clicks, c.responds ? 1 : 0) << c.name;
    // A new toggle is on, so a press that gets through leaves it off. That makes the expected
    // state the opposite of responds.
    EXPECT_EQ(toggle->isOn(), !c.responds) << c.name;
  }
}

TEST_F(ControlsTest, ToggleTellsItsListenersOnlyOfChanges) {
  auto* toggle = MakeControl<Toggle>("Sound");
  std::vector<bool> heard;
  toggle->onValueChanged.Subscribe([&heard](bool on) { heard.push_back(on); });
  toggle->SetIsOn(true);  // already on
  toggle->Press();
  // Puts the toggle back on silently, so that the SetIsOn(false) below is a real change and not a
  // repeat.
  toggle->SetIsOnWithoutNotify(true);
  toggle->SetIsOn(false);
  // Four calls leave two entries: the press and the last SetIsOn each turn the toggle off, while
  // the repeated value and the silent set add nothing.
  EXPECT_EQ(heard, (std::vector<bool>{false, false}));
  EXPECT_FALSE(toggle->isOn());
}

class ToggleGroupTest : public ControlsTest {
 protected:
  // New toggles are on, so each is turned off silently before it joins; the group then begins with
  // none on. The listeners are in place before any frame runs, so they also hear the choice the
  // group makes at its start.
  ToggleGroupTest() {
    group = MakeControl<ToggleGroup>("Tabs");
    for (const char* name : {"A", "B", "C"}) {
      Toggle* toggle = MakeControl<Toggle>(name);
      toggle->SetIsOnWithoutNotify(false);
      toggle->SetGroup(group);
      // The name is a pointer to a string literal, captured by copy, so it stays valid after the
      // loop ends. Entries read like "A+" for on and "A-" for off.
      toggle->onValueChanged.Subscribe(
          [this, name](bool on) { heard.push_back(std::string(name) + (on ? "+" : "-")); });
      toggles.push_back(toggle);
    }
  }
  // Gives one digit per toggle in the order they were made, so "010" means that only B is on.
  std::string States() const {
    std::string states;
    for (const Toggle* t : toggles) states += t->isOn() ? '1' : '0';
    return states;
  }

  ToggleGroup* group = nullptr;
  std::vector<Toggle*> toggles;
  // Shared by the three toggles, so it records the order of events between them and not just
  // within one.
  std::vector<std::string> heard;
};

TEST_F(ToggleGroupTest, StartTurnsOnTheFirstAndOneOnTurnsTheOthersOff) {
  Frame();  // the group starts with none on
  EXPECT_EQ(States(), "100");
  toggles[2]->Press();
  EXPECT_EQ(States(), "001");
  toggles[2]->Press();  // the last one on stays on
  EXPECT_EQ(States(), "001");
  // A reports going off before C reports going on. The second press of C leaves no entry because
  // its value did not change.
  EXPECT_EQ(heard, (std::vector<std::string>{"A+", "A-", "C+"}));

  // The same press that was refused above now goes through, leaving the group with none on.
  group->SetAllowSwitchOff(true);
  toggles[2]->Press();
  EXPECT_EQ(States(), "000");
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ToggleGroupTest, MembershipFollowsTheToggleBeingShown) {
  Frame();
  toggles[1]->gameObject()->SetActive(false);  // a hidden toggle leaves the group...
  // While hidden, B is outside the group, so turning it on does not turn A off and two toggles are
  // on at once.
  toggles[1]->SetIsOn(true);
  EXPECT_EQ(States(), "110");
  toggles[1]->gameObject()->SetActive(true);  // ...and on its return, being on, wins it
  EXPECT_EQ(States(), "010");
  // Leaving the group has the same effect as being hidden: C can go on while B stays on.
  toggles[2]->SetGroup(nullptr);
  toggles[2]->SetIsOn(true);
  EXPECT_EQ(States(), "011");
  // Turns B off even though this test never allowed the group to be switched off by a press. C is
  // no longer a member and keeps its value.
  group->SetAllTogglesOff(false);
  EXPECT_EQ(States(), "001");
  // Only members are listed, so the result is empty although C is on.
  EXPECT_EQ(group->ActiveToggles().size(), 0u);
}

TEST_F(ControlsTest, DropdownValueStaysWithinItsOptionsAndShowsTheChosenText) {
  auto* dropdown = MakeControl<engine::Dropdown>("Quaternion");
  auto* caption = MakeBox("Caption", dropdown->gameObject(), {0, 0, 10, 10})->AddComponent<engine::UITextLabel>();
  dropdown->SetCaptionText(caption);
  std::vector<int> heard;
  dropdown->onValueChanged.Subscribe([&heard](int value) { heard.push_back(value); });
  dropdown->AddOptions({"Smallest three", "Spherical", "Euler"});
  // Adding options is enough to show the one at index 0; no SetValue is needed.
  EXPECT_EQ(caption->text(), "Smallest three");

  // Three options allow 0 to 2, so 7 comes down to 2 and -4 goes up to 0. The order matters: 7
  // follows 2, so its clamped result equals the current value and must send nothing.
  const std::pair<int, int> cases[] = {{2, 2}, {7, 2}, {-4, 0}, {1, 1}};  // asked, kept
  for (const auto& [asked, kept] : cases) {
    dropdown->SetValue(asked);
    EXPECT_EQ(dropdown->value(), kept) << asked;
    EXPECT_EQ(caption->text(), dropdown->options[static_cast<size_t>(kept)]) << asked;
  }
  EXPECT_EQ(heard, (std::vector<int>{2, 0, 1}));  // 7 left it at 2: no change
  dropdown->SetValueWithoutNotify(0);
  dropdown->ClearOptions();
  EXPECT_EQ(dropdown->value(), 0);
  EXPECT_EQ(caption->text(), "");
  // Still the three entries from the loop: neither the silent set nor clearing the list tells the
  // listeners.
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(ControlsTest, DropdownFromContentKeepsAValueGivenBeforeItsOptions) {
  // Lists are set after the other properties, so the value arrives while there are no options yet.
  std::vector<GameObject*> roots;
  ASSERT_TRUE(engine::ContentLoader::BuildScene(R"({"objects": [
    {"name": "JoinAs", "components": [{"type": "RectTransform"},
      {"type": "Dropdown", "properties": {"value": 1, "options": ["Player", "Spectator"],
       "captionText": "JoinAs/Label"}}],
     "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "UITextLabel"}]}]}]})",
                                                "join.json", roots));
  // Success from BuildScene is not taken as enough: the log must also hold no message with the
  // loader's prefix.
  EXPECT_FALSE(log.Contains("Content:"));
  ASSERT_EQ(roots.size(), 1u);
  // BuildScene only hands the roots back in the vector; the test adds them to the world itself.
  engine().AddToWorld(roots[0], engine().activeScene());
  auto* dropdown = roots[0]->GetComponent<engine::Dropdown>();
  // Index 1 is "Spectator". Had the early value been clamped against the empty list, it would have
  // ended at 0 and the caption would read "Player".
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(dropdown->options, (std::vector<std::string>{"Player", "Spectator"}));
  EXPECT_EQ(dropdown->captionText()->text(), "Spectator");
}

TEST_F(ControlsTest, ControlsLoadFromContent) {
  std::vector<GameObject*> roots;
  // References are written as object paths from a root's name. The event system in the first root
  // points at Panel/Chat in the second, so a path must also resolve to an object that comes later
  // in the text.
  ASSERT_TRUE(engine::ContentLoader::BuildScene(R"({"objects": [
    {"name": "Events", "components": [{"type": "EventSystem", "properties": {"firstSelectedGameObject": "Panel/Chat"}}]},
    {"name": "Panel", "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "ToggleGroup",
      "properties": {"allowSwitchOff": true}}],
     "children": [
      {"name": "Chat", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "InputField", "properties": {"characterLimit": 3, "text": "abcdef", "textComponent": "Panel/Chat/Text"}}],
       "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "UITextLabel"}]}]},
      {"name": "Names", "components": [{"type": "RectTransform"},
        {"type": "Toggle", "properties": {"isOn": false, "group": "Panel"}}]},
      {"name": "Near", "components": [{"type": "RectTransform"},
        {"type": "Slider", "properties": {"minValue": 1, "maxValue": 10, "wholeNumbers": true, "value": 4.6}}]},
      {"name": "Credits", "components": [{"type": "RectTransform"},
        {"type": "ScrollRect", "properties": {"content": "Panel/Credits/Content", "horizontal": false}}],
       "children": [{"name": "Content", "components": [{"type": "RectTransform"}]}]}]}]})",
                                                "panel.json", roots));
  EXPECT_FALSE(log.Contains("Content:"));
  ASSERT_EQ(roots.size(), 2u);
  for (GameObject* root : roots) engine().AddToWorld(root, engine().activeScene());
  // The event system's first selection and the state of the toggle in its group are both checked
  // after a frame has run.
  Frame();
  GameObject* panel = roots[1];
  // Children keep their order in the JSON: 0 is Chat, 1 Names, 2 Near and 3 Credits. Reordering
  // them there means changing the indices below.
  const auto child = [panel](size_t i) { return panel->transform()->GetChild(i)->gameObject(); };

  auto* chat = child(0)->GetComponent<engine::InputField>();
  EXPECT_EQ(chat->text(), "abc");  // the limit applies whatever order the properties come in
  EXPECT_EQ(chat->textComponent()->text(), "abc");
  EXPECT_EQ(roots[0]->GetComponent<engine::EventSystem>()->currentSelectedGameObject(), chat->gameObject());
  auto* names = child(1)->GetComponent<Toggle>();
  // The property names the object "Panel", and the toggle ends up holding the ToggleGroup on it.
  EXPECT_EQ(names->group(), panel->GetComponent<ToggleGroup>());
  EXPECT_FALSE(names->isOn());  // the group allows all off
  auto* slider = child(2)->GetComponent<engine::Slider>();
  // With whole numbers on, 4.6 rounds to 5, which lies within 1 to 10.
  EXPECT_FLOAT_EQ(slider->value(), 5);
  auto* scroll = child(3)->GetComponent<engine::ScrollRect>();
  EXPECT_EQ(scroll->content(), child(3)->transform()->GetChild(0)->gameObject()->GetComponent<engine::RectTransform>());
  EXPECT_FALSE(scroll->horizontal());
  // The JSON turns off horizontal only, so vertical shows the value a scroll view has when nothing
  // sets it.
  EXPECT_TRUE(scroll->vertical());
}

TEST_F(ControlsTest, ClonedControlsKeepTheirSettingsAndPointInsideTheClone) {
  // A row template as the people list copies it.
  GameObject* row = MakeBox("Row", canvas->gameObject(), {0, 0, 300, 40});
  auto* image = row->AddComponent<engine::Image>();
  auto* button = row->AddComponent<engine::Button>();
  button->SetTargetGraphic(image);
  auto* caption = MakeBox("Caption", row, {0, 0, 10, 10})->AddComponent<engine::UITextLabel>();
  auto* dropdown = row->AddComponent<engine::Dropdown>();
  dropdown->AddOptions({"a", "b"});
  dropdown->SetValue(1);
  dropdown->SetCaptionText(caption);
  auto* scroll = row->AddComponent<engine::ScrollRect>();
  scroll->SetContent(caption->GetComponent<engine::RectTransform>());
  auto* field = row->AddComponent<engine::InputField>();
  field->SetCharacterLimit(8);
  field->SetText("Ann");

  GameObject* copy = engine::Instantiate(row, canvas->transform());
  EXPECT_FALSE(log.Contains("Instantiate:"));
  auto* copiedCaption = copy->transform()->GetChild(0)->gameObject()->GetComponent<engine::UITextLabel>();
  // These comparisons are by pointer. A reference copied as it stands would still lead to the
  // template's image and fail here.
  EXPECT_EQ(copy->GetComponent<engine::Button>()->targetGraphic(), copy->GetComponent<engine::Image>());
  auto* copiedDropdown = copy->GetComponent<engine::Dropdown>();
  EXPECT_EQ(copiedDropdown->options, dropdown->options);
  EXPECT_EQ(copiedDropdown->value(), 1);
  EXPECT_EQ(copiedDropdown->captionText(), copiedCaption);
  EXPECT_EQ(copy->GetComponent<engine::ScrollRect>()->content(), copiedCaption->GetComponent<engine::RectTransform>());
  EXPECT_EQ(copy->GetComponent<engine::InputField>()->text(), "Ann");
  EXPECT_EQ(copy->GetComponent<engine::InputField>()->characterLimit(), 8);
}

TEST_F(ControlsTest, SliderClampsAndRoundsItsValue) {
  auto* slider = MakeControl<engine::Slider>("PosBits");
  std::vector<float> heard;
  slider->onValueChanged.Subscribe([&heard](float value) { heard.push_back(value); });
  slider->SetMaxValue(3);
  slider->SetWholeNumbers(true);
  // The range is 0 to 3 in whole steps: 2.4 rounds down to 2, 2.6 up to 3, 9 is clamped to 3 and
  // -1 to 0. Since 9 leaves the value at 3, only three events follow from four calls.
  const std::pair<float, float> cases[] = {{2.4f, 2}, {2.6f, 3}, {9, 3}, {-1, 0}};  // asked, kept
  for (const auto& [asked, kept] : cases) {
    slider->SetValue(asked);
    EXPECT_FLOAT_EQ(slider->value(), kept) << asked;
  }
  EXPECT_EQ(heard, (std::vector<float>{2, 3, 0}));
  // Rounding has to be off first, because half of the range 0 to 3 is 1.5, which is not a whole
  // number.
  slider->SetWholeNumbers(false);
  slider->SetNormalizedValue(0.5f);
  EXPECT_FLOAT_EQ(slider->value(), 1.5f);
  slider->SetMaxValue(1);  // a smaller range pulls the value in
  EXPECT_FLOAT_EQ(slider->value(), 1);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
}

class ScrollRectTest : public ControlsTest {
 protected:
  // A 200 x 100 view over 300 x 500 content whose top-left corner starts at the view's.
  ScrollRectTest() {
    GameObject* viewObject = MakeBox("Credits", canvas->gameObject(), {100, 100, 200, 100});
    view = viewObject->AddComponent<engine::ScrollRect>();
    content = MakeBox("Content", viewObject, {0, 0, 300, 500})->GetComponent<engine::RectTransform>();
    // MakeBox places by the bottom-left corner. With anchors and pivot moved to the top left, the
    // anchored position becomes the offset between the two top-left corners, and the size delta is
    // the content's size.
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({0, 1});
    content->SetPivot({0, 1});
    content->SetAnchoredPosition({0, 0});
    view->SetContent(content);
  }
  engine::ScrollRect* view = nullptr;
  engine::RectTransform* content = nullptr;
};

// The content exceeds the view by 300 - 200 = 100 across and 500 - 100 = 400 down. Vertically 1 is
// the top, so y = (1 - position) * 400, and 0.25 gives 300.
TEST_F(ScrollRectTest, NormalizedPositionMapsTheHiddenPartOfTheContent) {
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);    // at the top
  EXPECT_FLOAT_EQ(view->horizontalNormalizedPosition(), 0);  // at the left

  // Content anchored top-left moves up (positive y) to show what lies below.
  const std::pair<float, Vector2> cases[] = {{0, {0, 400}}, {0.25f, {0, 300}}, {1, {0, 0}}};
  for (const auto& [position, anchored] : cases) {
    view->SetVerticalNormalizedPosition(position);
    EXPECT_NEAR(content->anchoredPosition().y, anchored.y, 1e-3f) << position;
    EXPECT_NEAR(view->verticalNormalizedPosition(), position, 1e-5f) << position;
  }
  view->SetNormalizedPosition({1, 0});
  // Across, 0 is the left end and the content moves left to show its right part, so position 1
  // gives x = -100.
  EXPECT_NEAR(content->anchoredPosition().x, -100, 1e-3f);
  EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-3f);
  EXPECT_NEAR(view->normalizedPosition().x, 1, 1e-5f);
}

TEST_F(ScrollRectTest, ContentThatFitsDoesNotScroll) {
  content->SetSizeDelta({150, 80});
  std::vector<Vector2> heard;
  view->onValueChanged.Subscribe([&heard](Vector2 position) { heard.push_back(position); });
  view->SetNormalizedPosition({0.5f, 0.5f});
  EXPECT_EQ(content->anchoredPosition(), Vector2(0, 0));
  // With nothing hidden the position reads 0, although the content sits at the top, where content
  // that overflows reads 1.
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0);
  EXPECT_TRUE(heard.empty());
  // Without content the setter must still be callable, and the position reads 0.
  view->SetContent(nullptr);
  view->SetVerticalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollRectTest, ContentDeeperInsideAViewportScrollsAgainstTheViewport) {
  GameObject* viewport = MakeBox("Viewport", view->gameObject(), {10, 10, 180, 80});
  content->transform()->SetParent(viewport->transform(), false);
  view->SetViewport(viewport->GetComponent<engine::RectTransform>());
  std::vector<Vector2> heard;
  view->onValueChanged.Subscribe([&heard](Vector2 position) { heard.push_back(position); });
  view->SetVerticalNormalizedPosition(0);
  // The viewport's height counts and not that of the scroll view around it: 500 - 80 = 420, where
  // the outer 100 would give 400.
  EXPECT_NEAR(content->anchoredPosition().y, 420, 1e-3f);  // 500 tall in an 80-unit view
  ASSERT_EQ(heard.size(), 1u);
  // The event carries the normalized position, not the offset of 420 units.
  EXPECT_NEAR(heard[0].y, 0, 1e-5f);
}

}  // namespace
