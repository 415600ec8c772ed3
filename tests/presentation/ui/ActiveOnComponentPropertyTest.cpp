// A component property compared with a value text: resolved by name at start with one error line per
// missing piece, true while unresolved, and otherwise true exactly when the value text matches.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UITextLabel.h"
#include "presentation/ui/ActiveOnComponentProperty.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

// A single object named Sound carries a toggle and a text label, and each watcher sits on an
// object of its own that refers to it. The object's name matters, because the expected error lines
// quote it.
class ActiveOnComponentPropertyTest : public test_support::EngineTest {
 protected:
  ActiveOnComponentPropertyTest() {
    target = GameObject::Create("Sound");
    toggle = target->AddComponent<engine::Toggle>();
    label = target->AddComponent<engine::UITextLabel>();
  }

  // Fills in the fields before running a frame, because the names are resolved when the component
  // starts. The returned watcher has therefore already resolved its target or reported why it
  // could not.
  ActiveOnComponentProperty* Watch(GameObject* object, const std::string& component, const std::string& property,
                                   const std::string& value) {
    auto* watch = GameObject::Create("Watch")->AddComponent<ActiveOnComponentProperty>();
    watch->targetGameObject = object;
    watch->componentName = component;
    watch->propertyName = property;
    watch->value = value;
    Frame();
    return watch;
  }

  GameObject* target = nullptr;
  engine::Toggle* toggle = nullptr;
  engine::UITextLabel* label = nullptr;
};

// Each case breaks one step of the lookup: the object, then the component on it, then the property
// on the component. The steps build on each other, so only the first failure may be reported.
TEST_F(ActiveOnComponentPropertyTest, UnresolvedPiecesAreReportedAndEvaluateTrue) {
  struct Case {
    bool withTarget;
    const char* component;
    const char* property;
    const char* error;
  };
  const Case cases[] = {
      {false, "Toggle", "isOn", "targetGameObject==null"},
      {true, "Slider", "value", "Component Slider not found on Sound"},
      {true, "Toggle", "isOff", "Property isOff on Component Toggle not found on Sound"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Drops the lines of the previous case, so the count of one refers to this watcher alone.
    log.Clear();
    const ActiveOnComponentProperty* watch = Watch(c.withTarget ? target : nullptr, c.component, c.property, "False");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
    // Holds for the last case too: the toggle exists there, but with an unknown property the
    // watcher keeps no component.
    EXPECT_EQ(watch->component.get(), nullptr);
    EXPECT_TRUE(watch->Evaluate());
  }
}

// The toggle starts switched on and the label with a size other than 24, so the two watchers begin
// with opposite answers and both must flip.
TEST_F(ActiveOnComponentPropertyTest, TrueExactlyWhileThePropertyHoldsTheValueText) {
  const ActiveOnComponentProperty* sound = Watch(target, "Toggle", "isOn", "True");
  const ActiveOnComponentProperty* text = Watch(target, "TextLabel", "fontSize", "24");
  EXPECT_EQ(sound->component.get(), toggle);
  EXPECT_EQ(text->component.get(), label) << "a base type's name finds the derived component";
  EXPECT_TRUE(sound->Evaluate());
  EXPECT_FALSE(text->Evaluate());
  // No frame runs after these changes, so Evaluate() has to read the property at the time of the
  // call and not a value stored at start.
  toggle->SetIsOn(false);
  label->SetFontSize(24);
  EXPECT_FALSE(sound->Evaluate());
  EXPECT_TRUE(text->Evaluate());
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, ""));
}

}  // namespace
