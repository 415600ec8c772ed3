// Device state as injected input arrives: buttons within a frame, mouse deltas, touch slots and phases,
// and the control paths bindings use to find controls.

#include <gtest/gtest.h>

#include "InputFixture.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputControlPath.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"

using engine::InputSystem;
using engine::Key;
using engine::TouchPhase;
using engine::Vector2;

namespace {

using DevicesTest = input_test::InputTest;

// Feeds raw input to keyboards, mice, gamepads and touchscreens and checks what their controls
// read, with no actions involved. Queue calls only store input. InputSystem::Update applies it in
// order and renews what lasts a single frame, such as pressed-this-frame flags, deltas and touch
// phases, so an Update with nothing queued shows what each control falls back to. Path lookups and
// the current keyboard draw on the same list of devices, which the fixture resets for each test.
TEST_F(DevicesTest, KeysChangeOnlyAtTheNextUpdateAndRememberPressesWithinIt) {
  auto* keyboard = InputSystem::AddDevice<engine::Keyboard>();
  EXPECT_EQ(engine::Keyboard::current(), keyboard);
  keyboard->QueueKey(Key::W, true);
  EXPECT_FALSE((*keyboard)[Key::W].isPressed());  // queued, not applied

  InputSystem::Update();
  EXPECT_TRUE((*keyboard)[Key::W].isPressed());
  EXPECT_TRUE((*keyboard)[Key::W].wasPressedThisFrame());

  InputSystem::Update();
  EXPECT_TRUE((*keyboard)[Key::W].isPressed());
  EXPECT_FALSE((*keyboard)[Key::W].wasPressedThisFrame());

  // A tap shorter than a frame still reads as pressed this frame.
  keyboard->QueueKey(Key::T, true);
  keyboard->QueueKey(Key::T, false);
  keyboard->QueueKey(Key::W, false);
  InputSystem::Update();
  EXPECT_TRUE(keyboard->key(Key::T).wasPressedThisFrame());
  EXPECT_TRUE(keyboard->key(Key::T).wasReleasedThisFrame());
  EXPECT_FALSE(keyboard->key(Key::T).isPressed());
  EXPECT_TRUE(keyboard->key(Key::W).wasReleasedThisFrame());
}

TEST_F(DevicesTest, KeysAreFoundByPathNameAndPlatformAlias) {
  auto* keyboard = InputSystem::AddDevice<engine::Keyboard>();
  EXPECT_EQ(keyboard->FindKey("space"), &keyboard->key(Key::Space));
  // LeftMeta answers to more than one name, and leftCommand is an alias that leads to the same
  // control.
  EXPECT_EQ(keyboard->FindKey("leftCommand"), &keyboard->key(Key::LeftMeta));
  // Key names are matched without regard to case.
  EXPECT_EQ(keyboard->FindKey("LEFTCTRL"), &keyboard->key(Key::LeftCtrl));
  // The digit key is found by its character, though its enum name is Digit1.
  EXPECT_EQ(keyboard->FindKey("1"), &keyboard->key(Key::Digit1));
  // An unknown name gives null, not an exception, so callers have to check.
  EXPECT_EQ(keyboard->FindKey("hyper"), nullptr);
}

TEST_F(DevicesTest, MouseDeltaAndScrollAddUpWithinAFrameAndReturnToZero) {
  auto* mouse = InputSystem::AddDevice<engine::Mouse>();
  // Sets the starting point in a frame of its own, so the delta below is measured from (100, 50).
  mouse->QueueMove({100, 50});
  InputSystem::Update();
  mouse->QueueMove({110, 50});
  mouse->QueueMove({130, 40});
  mouse->QueueScroll({0, 1});
  mouse->QueueScroll({0, 2});
  mouse->QueueButton(engine::MouseButton::Right, true);
  InputSystem::Update();
  EXPECT_TRUE(mouse->position().ReadVector2().Equals({130, 40}));
  // The two moves add up: x gives 10 + 20 = 30 and y gives 0 - 10 = -10.
  EXPECT_TRUE(mouse->delta().ReadVector2().Equals({30, -10}));
  // Scroll steps are summed within the frame as well, here 1 + 2.
  EXPECT_TRUE(mouse->scroll().ReadVector2().Equals({0, 3}));
  EXPECT_TRUE(mouse->rightButton().isPressed());

  // With nothing queued, delta and scroll drop to zero because they describe one frame. The
  // position is lasting state and stays.
  InputSystem::Update();
  EXPECT_TRUE(mouse->delta().ReadVector2().Equals({0, 0}));
  EXPECT_TRUE(mouse->scroll().ReadVector2().Equals({0, 0}));
  EXPECT_TRUE(mouse->position().ReadVector2().Equals({130, 40}));
}

TEST_F(DevicesTest, StickDirectionsAndDpadFollowTheirValues) {
  auto* pad = InputSystem::AddDevice<engine::Gamepad>();
  InputSystem::QueueValue(pad->leftStick(), Vector2(-0.8f, 0.3f));
  InputSystem::QueueValue(pad->dpad(), Vector2(1, 1));
  InputSystem::Update();
  EXPECT_TRUE(pad->leftStick().left().isPressed());
  // Each direction reads how far the stick leans its own way as a positive number, so x = -0.8
  // gives 0.8 on left.
  EXPECT_FLOAT_EQ(pad->leftStick().left().ReadFloat(), 0.8f);
  EXPECT_FLOAT_EQ(pad->leftStick().up().ReadFloat(), 0.3f);
  EXPECT_FALSE(pad->leftStick().up().isPressed());  // below the press point
  EXPECT_TRUE(pad->dpad().up().isPressed());
  EXPECT_TRUE(pad->dpad().right().isPressed());
  // The diagonal (1, 1) is scaled to length 1, so x reads about 0.7071, and both directions still
  // count as pressed.
  EXPECT_NEAR(pad->dpad().ReadVector2().x, 0.7071f, 1e-4f);
}

TEST_F(DevicesTest, TouchesKeepTheirSlotsAndThePrimaryIsTheFirstFingerDown) {
  auto* screen = InputSystem::AddDevice<engine::Touchscreen>();
  screen->QueueTouch(7, TouchPhase::Began, {10, 20});
  InputSystem::Update();
  // The reference follows slot 0, not finger 7, so it will show whichever finger holds the slot
  // later.
  const auto& first = screen->touch(0);
  EXPECT_EQ(first.phase(), TouchPhase::Began);
  EXPECT_EQ(first.touchId(), 7);
  EXPECT_TRUE(first.press().wasPressedThisFrame());
  EXPECT_EQ(screen->primaryTouch().touchId(), 7);

  screen->QueueTouch(8, TouchPhase::Began, {300, 400});
  screen->QueueTouch(7, TouchPhase::Moved, {15, 20});
  screen->QueueTouch(7, TouchPhase::Moved, {25, 30});
  InputSystem::Update();
  EXPECT_EQ(first.phase(), TouchPhase::Moved);
  // Both moves of the frame count: x gives 5 + 10 = 15 and y gives 0 + 10 = 10. The start position
  // stays where the finger came down.
  EXPECT_TRUE(first.delta().ReadVector2().Equals({15, 10}));
  EXPECT_TRUE(first.startPosition().ReadVector2().Equals({10, 20}));
  // Finger 7 still holds slot 0, so the second finger gets the next one.
  EXPECT_EQ(screen->touch(1).touchId(), 8);
  EXPECT_TRUE(screen->primaryTouch().position().ReadVector2().Equals({25, 30}));

  // The primary lifts: it reads Ended for a frame, the other finger does not take over.
  screen->QueueTouch(7, TouchPhase::Ended, {25, 30});
  InputSystem::Update();
  EXPECT_EQ(first.phase(), TouchPhase::Ended);
  EXPECT_FALSE(first.press().isPressed());
  EXPECT_EQ(screen->primaryTouch().phase(), TouchPhase::Ended);
  // Finger 8 is still down but sent nothing this frame, so it reads Stationary with a zero delta.
  EXPECT_EQ(screen->touch(1).phase(), TouchPhase::Stationary);
  EXPECT_TRUE(screen->touch(1).delta().ReadVector2().Equals({0, 0}));

  // Ended lasts for one update. The next one clears the touch to None, which frees its slot.
  InputSystem::Update();
  EXPECT_EQ(first.phase(), TouchPhase::None);
  EXPECT_EQ(screen->primaryTouch().phase(), TouchPhase::None);

  // A new finger takes the freed slot 0 but is not primary while finger 8 is still down.
  screen->QueueTouch(9, TouchPhase::Began, {1, 1});
  InputSystem::Update();
  EXPECT_EQ(screen->touch(0).touchId(), 9);
  EXPECT_EQ(screen->primaryTouch().phase(), TouchPhase::None);
}

TEST_F(DevicesTest, TouchesBeyondTheSlotsAndMovesOfUnknownFingersAreDropped) {
  engine::LogCapture log;
  auto* screen = InputSystem::AddDevice<engine::Touchscreen>();
  // Queues one finger more than there are slots, so the last Began finds none free.
  for (int id = 1; id <= engine::Touchscreen::kTouchCount + 1; ++id) screen->QueueTouch(id, TouchPhase::Began, {0, 0});
  // Finger 99 never began, so its move has no touch to belong to and must not create one.
  screen->QueueTouch(99, TouchPhase::Moved, {5, 5});
  InputSystem::Update();
  for (const auto* t : screen->touches()) EXPECT_NE(t->touchId(), engine::Touchscreen::kTouchCount + 1);
  for (const auto* t : screen->touches()) EXPECT_NE(t->touchId(), 99);
  EXPECT_TRUE(log.Contains("no free touch slot"));
}

TEST_F(DevicesTest, ControlPathsFindTheirControls) {
  auto* keyboard = InputSystem::AddDevice<engine::Keyboard>();
  auto* mouse = InputSystem::AddDevice<engine::Mouse>();
  auto* pad = InputSystem::AddDevice<engine::Gamepad>();
  auto* screen = InputSystem::AddDevice<engine::Touchscreen>();
  struct Case {
    const char* path;
    std::vector<engine::InputControl*> expected;
  };
  const Case cases[] = {
      {"<Keyboard>/w", {&keyboard->key(Key::W)}},
      {"<keyboard>/leftMeta", {&keyboard->key(Key::LeftMeta)}},
      {"<Gamepad>/leftStick/up", {&pad->leftStick().up()}},
      {"<Gamepad>/dpad", {&pad->dpad()}},
      {"<Mouse>/delta", {&mouse->delta()}},
      {"<Touchscreen>/primaryTouch/position", {&screen->primaryTouch().position()}},
      {"*/{Submit}", {&keyboard->key(Key::Enter), &keyboard->key(Key::NumpadEnter), &pad->buttonSouth()}},
      {"*/{Cancel}", {&keyboard->key(Key::Escape), &pad->buttonEast()}},
      {"<Pen>/tip", {}},
      {"<Gamepad>/noSuchControl", {}},
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::InputControlPath::FindControls(c.path, InputSystem::devices()), c.expected) << c.path;

  const auto positions =
      engine::InputControlPath::FindControls("<Touchscreen>/touch*/position", InputSystem::devices());
  ASSERT_EQ(positions.size(), static_cast<size_t>(engine::Touchscreen::kTouchCount));
  EXPECT_EQ(positions[3], &screen->touch(3).position());
}

TEST_F(DevicesTest, RemovingADeviceDropsItsQueuedInputAndItsCurrentRole) {
  auto* first = InputSystem::AddDevice<engine::Keyboard>();
  auto* second = InputSystem::AddDevice<engine::Keyboard>();
  // The keyboard added last is the current one until input arrives on another.
  EXPECT_EQ(engine::Keyboard::current(), second);
  first->QueueKey(Key::A, true);
  InputSystem::Update();
  EXPECT_EQ(engine::Keyboard::current(), first);  // the one used last
  // Had this press been applied, the second keyboard would have become current again. Removing the
  // device before the update discards it.
  second->QueueKey(Key::A, true);
  InputSystem::RemoveDevice(second);
  InputSystem::Update();
  EXPECT_EQ(InputSystem::devices().size(), 1u);
  EXPECT_EQ(engine::Keyboard::current(), first);
  InputSystem::RemoveDevice(first);
  // Once the last keyboard has gone, current() is null and must not be dereferenced.
  EXPECT_EQ(engine::Keyboard::current(), nullptr);
}

}  // namespace
