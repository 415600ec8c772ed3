// On-screen controls drive the gamepad bindings through a shared on-screen device: the stick's drag
// maps to the stick value within its range and moves the knob, the button presses and releases.

#include <gtest/gtest.h>

#include "InputFixture.h"
#include "platform/core/GameObject.h"
#include "platform/input/Gamepad.h"
#include "platform/input/OnScreenButton.h"
#include "platform/input/OnScreenStick.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

using engine::InputActionAsset;
using engine::InputSystem;
using engine::Vector2;

namespace {

// Presses and drags on-screen controls and checks that ordinary gamepad bindings react to them.
// Each control finds its target by path when its object becomes active and feeds it through a
// virtual gamepad that the controls share, which exists only while an enabled control uses it.
// Pointer calls supply the input, and InputSystem::Update must run before an action shows it. The
// fixture extends the engine's own because the controls are components on game objects, so it
// resets the input statics itself.
class OnScreenTest : public test_support::EngineTest {
 protected:
  OnScreenTest() {
    InputSystem::ResetStatics();
    engine::OnScreenControl::ResetStatics();
  }
  // Resets in the reverse order of the constructor: the on-screen controls go before the input
  // system they rely on.
  ~OnScreenTest() override {
    engine::OnScreenControl::ResetStatics();
    InputSystem::ResetStatics();
  }

  // The object stays inactive until its position and control path are set, because the path is
  // looked up on activation. The knob rests at (100, 80), and later positions are measured from
  // there.
  engine::OnScreenStick* MakeStick(const std::string& path) {
    auto* knob = engine::GameObject::Create("Knob");
    knob->SetActive(false);
    auto* rect = knob->AddComponent<engine::RectTransform>();
    rect->SetAnchoredPosition({100, 80});
    auto* stick = knob->AddComponent<engine::OnScreenStick>();
    stick->SetControlPath(path);
    knob->SetActive(true);
    Frame();  // Start remembers the resting place
    return stick;
  }
};

TEST_F(OnScreenTest, DraggingTheStickMovesTheKnobAndDrivesTheStickBinding) {
  auto set = InputActionAsset::FromJson(input_test::OneActionJson("Value", {"<Gamepad>/leftStick"}));
  auto* move = set->FindAction("A", true);
  move->Enable();
  // The action was enabled before any gamepad existed. Activating the stick creates the device,
  // and the binding picks it up.
  auto* stick = MakeStick("<Gamepad>/leftStick");
  auto* rect = stick->GetComponent<engine::RectTransform>();
  ASSERT_NE(engine::Gamepad::current(), nullptr);
  EXPECT_EQ(InputSystem::devices().size(), 1u);

  stick->OnPointerDown({500, 500});
  // The drag is measured from the pointer-down point, not from the knob: 525 - 500 = 25, which is
  // half of the range of 50. The value is 0.5 and the knob moves to 100 + 25 = 125.
  stick->OnDrag({525, 500});
  InputSystem::Update();
  EXPECT_TRUE(move->ReadValue<Vector2>().Equals({0.5f, 0}));
  EXPECT_TRUE(rect->anchoredPosition().Equals({125, 80}));

  // Beyond the range the knob stops at its edge and the value at full deflection.
  stick->OnDrag({500, 300});
  InputSystem::Update();
  EXPECT_TRUE(move->ReadValue<Vector2>().Equals({0, -1}));
  // The drag of -200 is cut to the range of 50, so y ends at 80 - 50 = 30 and the value at -1.
  EXPECT_TRUE(rect->anchoredPosition().Equals({100, 30}));

  // Lifting the pointer sends the stick to zero, which cancels the action, and returns the knob to
  // its resting place.
  stick->OnPointerUp();
  InputSystem::Update();
  EXPECT_EQ(move->phase(), engine::InputActionPhase::Waiting);
  EXPECT_TRUE(rect->anchoredPosition().Equals({100, 80}));
}

TEST_F(OnScreenTest, ButtonsShareTheDeviceWhichLeavesWithTheLastControl) {
  auto set = InputActionAsset::FromJson(input_test::OneActionJson("Button", {"<Gamepad>/buttonSouth"}));
  auto* jump = set->FindAction("A", true);
  jump->Enable();
  auto* stick = MakeStick("<Gamepad>/leftStick");
  auto* buttonObject = engine::GameObject::Create("Jump");
  buttonObject->SetActive(false);
  auto* button = buttonObject->AddComponent<engine::OnScreenButton>();
  button->SetControlPath("<Gamepad>/buttonSouth");
  buttonObject->SetActive(true);
  EXPECT_EQ(InputSystem::devices().size(), 1u);
  // Both paths name a gamepad, so the second control joins the existing device and doesn't add its
  // own.
  EXPECT_EQ(button->control()->device(), stick->control()->device());

  button->OnPointerDown();
  InputSystem::Update();
  EXPECT_EQ(jump->phase(), engine::InputActionPhase::Performed);

  // Disabling a held button releases it.
  button->SetEnabled(false);
  InputSystem::Update();
  EXPECT_EQ(jump->phase(), engine::InputActionPhase::Waiting);
  // The stick is still enabled and needs the device, so it stays.
  EXPECT_EQ(InputSystem::devices().size(), 1u);
  // With its last user disabled, the device is removed at once, without waiting for an Update.
  stick->SetEnabled(false);
  EXPECT_TRUE(InputSystem::devices().empty());
}

TEST_F(OnScreenTest, APathNamingNoControlIsReported) {
  auto* object = engine::GameObject::Create("Bad");
  object->SetActive(false);
  auto* button = object->AddComponent<engine::OnScreenButton>();
  button->SetControlPath("<Gamepad>/jetpack");
  // The path is looked up here. A failed lookup is logged, not thrown, and leaves control() null.
  object->SetActive(true);
  EXPECT_EQ(button->control(), nullptr);
  EXPECT_TRUE(log.Contains("no control at '<Gamepad>/jetpack'"));
  // A control that found no target must not leave a virtual device behind.
  EXPECT_TRUE(InputSystem::devices().empty());
  button->OnPointerDown();  // harmless
}

TEST_F(OnScreenTest, ControlsAreNamedForContentFiles) {
  // Registration has to come before the lookups by name.
  engine::RegisterPlatformTypes();
  const auto* stick = engine::TypeRegistry::Find("OnScreenStick");
  ASSERT_NE(stick, nullptr);
  // Properties are found by their text, so these names have to stay in step with the content that
  // uses them.
  EXPECT_NE(stick->GetProperty("movementRange"), nullptr);
  EXPECT_NE(stick->GetProperty("controlPath"), nullptr);
  EXPECT_NE(engine::TypeRegistry::Find("OnScreenButton"), nullptr);
}

}  // namespace
