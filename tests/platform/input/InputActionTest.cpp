// How actions of each kind follow their controls and notify: value, button and pass-through actions,
// composites, the initial-state check and cancellation by disabling.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "InputFixture.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"

using engine::InputActionAsset;
using engine::InputActionPhase;
using engine::InputSystem;
using engine::Key;
using engine::Vector2;
using input_test::Journal;
using input_test::OneActionJson;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Drives one action at a time with queued input and checks the phase, value and notifications that
// follow. Tests share a keyboard and a gamepad from the fixture, and Make parses a one-action set
// that the fixture keeps alive. A Journal, attached before the action is enabled so that nothing
// is missed, turns notifications into text, and each Take returns what came since the last. Queued
// input has no effect until InputSystem::Update, while disabling an action or removing its device
// cancels it at once.
class ActionTest : public input_test::InputTest {
 protected:
  // Replaces the asset of an earlier call, so a reference returned before is no longer valid.
  // OneActionJson names its action "A", so the loud lookup finds it whenever the text parses.
  engine::InputAction& Make(const std::string& type, const std::vector<std::string>& paths, bool check = false) {
    asset = InputActionAsset::FromJson(OneActionJson(type, paths, check));
    return *asset->FindAction("A", true);
  }
  // Owns the action that Make returns. As a member of the derived class it is destroyed before the
  // InputTest destructor resets the input statics.
  std::unique_ptr<InputActionAsset> asset;
  // Member initialisers run after the InputTest constructor, so the devices are added to freshly
  // reset statics.
  engine::Keyboard* keyboard = InputSystem::AddDevice<engine::Keyboard>();
  engine::Gamepad* pad = InputSystem::AddDevice<engine::Gamepad>();
};

TEST_F(ActionTest, ValueActionStartsPerformsOnChangesAndCancelsAtRest) {
  auto& action = Make("Value", {"<Gamepad>/leftStick"});
  Journal journal(action);
  action.Enable();
  // Leaving rest raises both started and performed in a single update, with the same value.
  InputSystem::QueueValue(pad->leftStick(), Vector2(0.5f, 0));
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), ElementsAre("started (0.5,0)", "performed (0.5,0)"));
  // The phase stays Performed for as long as the stick is away from rest, not just for the frame
  // of the change.
  EXPECT_EQ(action.phase(), InputActionPhase::Performed);
  EXPECT_EQ(action.activeControl(), &pad->leftStick());

  InputSystem::Update();  // nothing changed
  EXPECT_THAT(journal.Take(), IsEmpty());
  // Only y differs from the last value, which is enough for another performed. Started isn't
  // repeated while the action is in progress.
  InputSystem::QueueValue(pad->leftStick(), Vector2(0.5f, 0.25f));
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), ElementsAre("performed (0.5,0.25)"));
  EXPECT_TRUE(action.ReadValue<Vector2>().Equals({0.5f, 0.25f}));

  // For a Value action, going back to zero is what cancels. The callback already carries the zero,
  // and the action stays enabled and waits for the next movement.
  InputSystem::QueueValue(pad->leftStick(), Vector2(0, 0));
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), ElementsAre("canceled (0,0)"));
  EXPECT_EQ(action.phase(), InputActionPhase::Waiting);
  EXPECT_TRUE(action.ReadValue<Vector2>().Equals({0, 0}));
}

TEST_F(ActionTest, ValueActionFollowsItsMostActuatedControl) {
  auto& action = Make("Value", {"<Gamepad>/leftTrigger", "<Keyboard>/leftCtrl"});
  action.Enable();
  InputSystem::QueueValue(pad->leftTrigger(), 0.3f);
  InputSystem::Update();
  EXPECT_FLOAT_EQ(action.ReadValue<float>(), 0.3f);
  // The key reads 1 against the trigger's 0.3, so the action switches to the key.
  keyboard->QueueKey(Key::LeftCtrl, true);
  InputSystem::Update();
  EXPECT_FLOAT_EQ(action.ReadValue<float>(), 1.0f);
  EXPECT_EQ(action.activeControl(), &keyboard->key(Key::LeftCtrl));
  // The trigger has been held at 0.3 all along, so the action falls back to it and isn't canceled.
  // Cancelling takes every bound control being at rest.
  keyboard->QueueKey(Key::LeftCtrl, false);
  InputSystem::Update();
  EXPECT_FLOAT_EQ(action.ReadValue<float>(), 0.3f);
  EXPECT_EQ(action.phase(), InputActionPhase::Performed);
}

TEST_F(ActionTest, ButtonActionPerformsOncePerPressAndCancelsOnRelease) {
  auto& action = Make("Button", {"<Keyboard>/space", "<Gamepad>/rightTrigger"});
  Journal journal(action);
  action.Enable();
  // A key jumps from 0 to 1, so it starts and performs in the same update.
  keyboard->QueueKey(Key::Space, true);
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), ElementsAre("started 1", "performed 1"));
  keyboard->QueueKey(Key::Space, false);
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), ElementsAre("canceled 0"));

  // An analog trigger starts on any travel and performs at the press point.
  InputSystem::QueueValue(pad->rightTrigger(), 0.2f);
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), ElementsAre("started 0.2"));
  InputSystem::QueueValue(pad->rightTrigger(), 0.9f);
  InputSystem::Update();
  InputSystem::QueueValue(pad->rightTrigger(), 0.8f);
  InputSystem::Update();
  // This Take covers two updates. The step to 0.9 passes the press point and performs, while the
  // step to 0.8 is still pressed and adds nothing.
  EXPECT_THAT(journal.Take(), ElementsAre("performed 0.9"));
  // The trigger was released fully here, so the cancel carries 0 as it does for a key.
  InputSystem::QueueValue(pad->rightTrigger(), 0.0f);
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), ElementsAre("canceled 0"));
}

TEST_F(ActionTest, AButtonActionOnAWholeStickReadsTheStickVector) {
  auto& action = Make("Button", {"<Gamepad>/rightStick"});
  action.Enable();
  InputSystem::QueueValue(pad->rightStick(), Vector2(0.2f, -0.1f));
  InputSystem::Update();
  // The stick is only about 0.22 from its centre, which is enough to start the action but not to
  // perform it.
  EXPECT_EQ(action.phase(), InputActionPhase::Started);
  // The action type decides when to notify, not the shape of the value, so a Button action on a
  // stick still reads a vector.
  EXPECT_TRUE(action.ReadValue<Vector2>().Equals({0.2f, -0.1f}));
}

TEST_F(ActionTest, APressAndReleaseWithinOneFrameStillNotifiesBoth) {
  auto& action = Make("Button", {"<Keyboard>/r"});
  Journal journal(action);
  action.Enable();
  // Both events wait for the same Update and have to be applied one after the other. Comparing the
  // key only before and after the update would show no change and lose the tap.
  keyboard->QueueKey(Key::R, true);
  keyboard->QueueKey(Key::R, false);
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), ElementsAre("started 1", "performed 1", "canceled 0"));
}

TEST_F(ActionTest, WasdCompositeGivesANormalisedVectorAndDigitalModeDoesNot) {
  const auto json = [](const std::string& kind) {
    return R"({"maps":[{"name":"M","actions":[{"name":"Move","type":"Value"}],"bindings":[
      {"name":"WASD","path":")" +
           kind + R"(","action":"Move","isComposite":true},
      {"name":"up","path":"<Keyboard>/w","action":"Move","isPartOfComposite":true},
      {"name":"down","path":"<Keyboard>/s","action":"Move","isPartOfComposite":true},
      {"name":"left","path":"<Keyboard>/a","action":"Move","isPartOfComposite":true},
      {"name":"right","path":"<Keyboard>/d","action":"Move","isPartOfComposite":true}]}]})";
  };
  struct Case {
    const char* kind;
    std::vector<Key> held;
    Vector2 expected;
  };
  const Case cases[] = {
      {"2DVector", {Key::W}, {0, 1}},
      {"2DVector", {Key::W, Key::D}, {0.70710677f, 0.70710677f}},
      {"2DVector", {Key::A, Key::D}, {0, 0}},
      {"2DVector(mode=2)", {Key::S, Key::A}, {-1, -1}},
  };
  for (const Case& c : cases) {
    auto set = InputActionAsset::FromJson(json(c.kind));
    auto* move = set->FindAction("M/Move", true);
    move->Enable();
    for (Key k : c.held) keyboard->QueueKey(k, true);
    InputSystem::Update();
    const Vector2 v = move->ReadValue<Vector2>();
    EXPECT_NEAR(v.x, c.expected.x, 1e-6f) << c.kind;
    EXPECT_NEAR(v.y, c.expected.y, 1e-6f) << c.kind;
    for (Key k : c.held) keyboard->QueueKey(k, false);
    InputSystem::Update();
  }
}

TEST_F(ActionTest, ControlsHeldAtEnableCountOnlyWithTheInitialStateCheck) {
  // The press is applied before either action is enabled, so neither sees the key change.
  keyboard->QueueKey(Key::E, true);
  InputSystem::Update();

  auto checked = InputActionAsset::FromJson(OneActionJson("Value", {"<Keyboard>/e"}, true));
  auto unchecked = InputActionAsset::FromJson(OneActionJson("Button", {"<Keyboard>/e"}, false));
  auto& withCheck = *checked->FindAction("A", true);
  auto& without = *unchecked->FindAction("A", true);
  Journal a(withCheck), b(without);
  withCheck.Enable();
  without.Enable();
  InputSystem::Update();
  // With the check on, a key that is already down is treated as if it had just been pressed.
  // Without it, the action waits for a change.
  EXPECT_THAT(a.Take(), ElementsAre("started 1", "performed 1"));
  EXPECT_THAT(b.Take(), IsEmpty());

  // The held key counts again once it has been released and pressed.
  keyboard->QueueKey(Key::E, false);
  keyboard->QueueKey(Key::E, true);
  InputSystem::Update();
  // The release and the press are applied in order within one update. There is no canceled entry,
  // because this action hadn't started when the key went up.
  EXPECT_THAT(b.Take(), ElementsAre("started 1", "performed 1"));
}

TEST_F(ActionTest, DisablingAnActionInProgressCancelsItAndIgnoresLaterInput) {
  auto& action = Make("Value", {"<Gamepad>/leftStick"});
  Journal journal(action);
  action.Enable();
  InputSystem::QueueValue(pad->leftStick(), Vector2(1, 0));
  InputSystem::Update();
  // Discards the started and performed entries, so that the next Take shows only what disabling
  // does.
  journal.Take();
  action.Disable();
  // No Update comes in between: Disable notifies by itself, and the value is back at zero by then.
  EXPECT_THAT(journal.Take(), ElementsAre("canceled (0,0)"));
  EXPECT_EQ(action.phase(), InputActionPhase::Disabled);
  // The stick really changes, from (1, 0) to (0, 1), so silence here shows that the action no
  // longer listens.
  InputSystem::QueueValue(pad->leftStick(), Vector2(0, 1));
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), IsEmpty());
  EXPECT_TRUE(action.ReadValue<Vector2>().Equals({0, 0}));
}

TEST_F(ActionTest, PassThroughReportsEveryChangeOfEveryControl) {
  auto* screen = InputSystem::AddDevice<engine::Touchscreen>();
  auto& action = Make("PassThrough", {"<Touchscreen>/touch*/position"});
  Journal journal(action);
  action.Enable();
  screen->QueueTouch(1, engine::TouchPhase::Began, {10, 10});
  screen->QueueTouch(2, engine::TouchPhase::Began, {50, 60});
  InputSystem::Update();
  // A pass-through action has no started step and doesn't choose the most actuated control. Each
  // change is reported as performed, in the order it was queued.
  EXPECT_THAT(journal.Take(), ElementsAre("performed (10,10)", "performed (50,60)"));
  // The index is a slot counted from 0, not a finger id, so this is finger 2, whose change came
  // last.
  EXPECT_EQ(action.activeControl(), &screen->touch(1).position());
  // The finger's phase moves on, but the bound position control keeps its value, and only that
  // counts.
  screen->QueueTouch(1, engine::TouchPhase::Moved, {10, 10});  // no change
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), IsEmpty());
}

TEST_F(ActionTest, ReadingAValueOfTheOtherShapeThrows) {
  auto& action = Make("Value", {"<Gamepad>/leftStick"});
  action.Enable();
  EXPECT_FLOAT_EQ(action.ReadValue<float>(), 0.0f);  // at rest either shape reads zero
  InputSystem::QueueValue(pad->leftStick(), Vector2(1, 0));
  InputSystem::Update();
  // A float read of a deflected stick is refused; it doesn't quietly return x.
  EXPECT_THROW(action.ReadValue<float>(), std::invalid_argument);
}

TEST_F(ActionTest, ListenersMayDisableTheirActionWhileNotified) {
  auto& action = Make("Value", {"<Gamepad>/leftStick"});
  int performed = 0;
  // The update would raise started and then performed for this movement. The listener disables the
  // action between the two, so the action's state has to be checked again before performed goes
  // out.
  action.started().Subscribe([&](const auto& c) { c.action->Disable(); });
  action.performed().Subscribe([&](const auto&) { ++performed; });
  action.Enable();
  InputSystem::QueueValue(pad->leftStick(), Vector2(1, 0));
  InputSystem::Update();
  EXPECT_EQ(performed, 0);
  EXPECT_FALSE(action.enabled());
}

TEST_F(ActionTest, RemovingTheDrivingDeviceCancelsTheAction) {
  auto& action = Make("Value", {"<Gamepad>/leftStick"});
  Journal journal(action);
  action.Enable();
  InputSystem::QueueValue(pad->leftStick(), Vector2(1, 0));
  InputSystem::Update();
  journal.Take();
  // Removal cancels at once, without an Update. The pad pointer must not be used after this.
  InputSystem::RemoveDevice(pad);
  EXPECT_THAT(journal.Take(), ElementsAre("canceled (0,0)"));
  EXPECT_THAT(action.controls(), IsEmpty());
  // A device added later is picked up.
  auto* second = InputSystem::AddDevice<engine::Gamepad>();
  // The action stayed enabled while it had no controls, so adding a gamepad is enough to bind it
  // again.
  InputSystem::QueueValue(second->leftStick(), Vector2(0, 1));
  InputSystem::Update();
  EXPECT_TRUE(action.ReadValue<Vector2>().Equals({0, 1}));
}

TEST_F(ActionTest, ADeviceArrivingWhileAControlIsHeldDoesNotInterruptIt) {
  auto& action = Make("Button", {"<Keyboard>/space", "<Gamepad>/buttonSouth"});
  Journal journal(action);
  action.Enable();
  keyboard->QueueKey(Key::Space, true);
  InputSystem::Update();
  journal.Take();
  // A new gamepad makes the enabled action find its controls again while Space is down. The press
  // in progress has to survive that without a cancel or a second start.
  auto* second = InputSystem::AddDevice<engine::Gamepad>();
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), IsEmpty());
  EXPECT_EQ(action.phase(), InputActionPhase::Performed);
  // Space plus the south buttons of the fixture's pad and the new one.
  EXPECT_EQ(action.controls().size(), 3u);
  InputSystem::RemoveDevice(second);
  // The press also outlived the removal of the second pad, so letting go gives exactly one cancel.
  keyboard->QueueKey(Key::Space, false);
  InputSystem::Update();
  EXPECT_THAT(journal.Take(), ElementsAre("canceled 0"));
}

}  // namespace
