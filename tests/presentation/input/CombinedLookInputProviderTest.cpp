// The camera's look provider on real devices and the game's action set: scaling of touch, mouse and stick
// by screen, density and frame time, the turn-rate clamps, the axes it does not answer, a disabled
// provider, the third axis, sources whose action set is gone, and the orbit camera reading it.

#include <gtest/gtest.h>

#include <memory>

#include "GameTypes.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/components/Camera.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/services/Screen.h"
#include "presentation/input/CombinedControls.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "support/EngineFixture.h"

using engine::InputSystem;
using engine::Screen;
using engine::TouchPhase;
using engine::Vector2;

namespace {

// Both touch events of Move() carry this id, which makes the second a movement of the same finger
// and not a new touch.
constexpr int kTouchId = 7;
// Shared origin of the finger and the mouse. Since positions are queued as kStart plus a delta,
// the difference between the two frames is exactly the delta of the test.
const Vector2 kStart(500, 500);

// Sets up one mouse, gamepad and touchscreen, an enabled Player map and a provider whose sources
// are still unset. Tests attach the sources themselves, since some need to see the provider
// without them.
class LookProviderTest : public test_support::EngineTest {
 protected:
  LookProviderTest() {
    InputSystem::ResetStatics();
    Screen::ResetStatics();
    engine::VirtualCamera::ResetStatics();
    mouse = InputSystem::AddDevice<engine::Mouse>();
    gamepad = InputSystem::AddDevice<engine::Gamepad>();
    touchscreen = InputSystem::AddDevice<engine::Touchscreen>();
    controls = std::make_unique<CombinedControls>();
    controls->Player().Enable();
    provider = engine::GameObject::Create("Main Camera")->AddComponent<CombinedLookInputProvider>();
  }
  ~LookProviderTest() override {
    // Members are destroyed only after this body has run, so without an explicit reset the action
    // set would outlive the input state that is cleared next.
    controls.reset();
    InputSystem::ResetStatics();
    Screen::ResetStatics();
    engine::VirtualCamera::ResetStatics();
  }

  // Attaches the first finger, the mouse and the right stick. ZAxis is left unset, so axis 2 has
  // no source unless a test assigns one.
  void AttachAll() {
    provider->XYAxis_Touch = controls->Reference(controls->Player().Look_Touch0());
    provider->XYAxis_Mouse = controls->Reference(controls->Player().Look_Mouse());
    provider->XYAxis_Stick = controls->Reference(controls->Player().Look_Stick());
  }

  // A frame that puts the finger and the mouse down at the start point, then one of `dt` seconds that
  // moves them by the given deltas with the right stick held at `stick`.
  void Move(const Vector2& touch, const Vector2& mouseDelta, const Vector2& stick, double dt) {
    touchscreen->QueueTouch(kTouchId, TouchPhase::Began, kStart);
    mouse->QueueMove(kStart);
    // The first frame only establishes the positions. Without it the devices would have no known
    // starting point from which the second frame's movement could be measured.
    Frame();
    touchscreen->QueueTouch(kTouchId, TouchPhase::Moved, kStart + touch);
    mouse->QueueMove(kStart + mouseDelta);
    InputSystem::QueueValue(gamepad->rightStick(), stick);
    Frame(dt);
  }

  // These pointers become stale when InputSystem is reset, so a test that resets it has to assign
  // them again.
  engine::Mouse* mouse = nullptr;
  engine::Gamepad* gamepad = nullptr;
  engine::Touchscreen* touchscreen = nullptr;
  std::unique_ptr<CombinedControls> controls;
  CombinedLookInputProvider* provider = nullptr;
};

// One frame of input and the answer expected for one axis. Touch and mouse deltas are in pixels,
// the stick is a deflection.
struct ScalingCase {
  const char* label;
  int width, height;
  // Only touch depends on this: 54 pixels at 210 turn as far as 108 pixels at 420. A density of 0
  // means unknown and leaves the touch delta unscaled.
  float dpi;
  double dt;
  // The stick row with scale 0 still expects 15, the same as at scale 1, so the provider has to
  // measure real frame time and not game time.
  float timeScale;
  Vector2 touch, mouse, stick;
  int axis;
  // With all three sources the parts are summed: touch 108 / 1080 gives 35, mouse -54 / 1080 gives
  // -25, and a stick at -0.5 over 0.1 s gives -7.5, together 2.5.
  float expected;
};

// On a 1080-pixel short side with dt 0.1 the clamps are 36 (X) and 0.3 (Y).
const ScalingCase kScaling[] = {
    {"touch X in short-side lengths", 1080, 2400, 420, 0.1, 1, {108, 0}, {}, {}, 0, 35},
    {"touch Y", 1080, 2400, 420, 0.1, 1, {0, 36}, {}, {}, 1, 0.1f},
    {"touch on a landscape screen uses the height", 2400, 1080, 420, 0.1, 1, {108, 0}, {}, {}, 0, 35},
    {"touch scaled up on a coarser screen", 1080, 2400, 210, 0.1, 1, {54, 0}, {}, {}, 0, 35},
    {"touch on a screen of unknown density", 1080, 2400, 0, 0.1, 1, {108, 0}, {}, {}, 0, 35},
    {"mouse ignores the density", 1080, 2400, 210, 0.1, 1, {}, {54, 0}, {}, 0, 25},
    {"mouse Y", 1080, 2400, 420, 0.1, 1, {}, {0, -54}, {}, 1, -0.25f},
    {"mouse flick clamps X", 1080, 2400, 420, 0.1, 1, {}, {10800, 0}, {}, 0, 36},
    {"mouse flick clamps X the other way", 1080, 2400, 420, 0.1, 1, {}, {-10800, 0}, {}, 0, -36},
    {"mouse flick clamps Y", 1080, 2400, 420, 0.1, 1, {}, {0, 10800}, {}, 1, 0.3f},
    {"stick X over the frame time", 1080, 2400, 420, 0.1, 1, {}, {}, {1, 0.5f}, 0, 15},
    {"stick Y over the frame time", 1080, 2400, 420, 0.1, 1, {}, {}, {1, 0.5f}, 1, 0.075f},
    {"stick over a long frame uses its whole real length", 1080, 2400, 420, 0.5, 1, {}, {}, {1, 0}, 0, 75},
    {"stick while the game is paused", 1080, 2400, 420, 0.1, 0, {}, {}, {1, 0}, 0, 15},
    {"sources add up", 1080, 2400, 420, 0.1, 1, {108, 0}, {-54, 0}, {-0.5f, 0}, 0, 2.5f},
};

TEST_F(LookProviderTest, ScalesEachSourceAndClampsTheTurnRate) {
  for (const ScalingCase& c : kScaling) {
    SCOPED_TRACE(c.label);
    // Each row starts from fresh devices, because a finger still down or a stick still held from
    // the previous row would add to the result. The old action set goes first, before the input
    // state it was resolved against.
    controls.reset();
    InputSystem::ResetStatics();
    mouse = InputSystem::AddDevice<engine::Mouse>();
    gamepad = InputSystem::AddDevice<engine::Gamepad>();
    touchscreen = InputSystem::AddDevice<engine::Touchscreen>();
    controls = std::make_unique<CombinedControls>();
    controls->Player().Enable();
    // Has to be repeated per row: the references from the previous row expired together with their
    // action set.
    AttachAll();
    Screen::SetResolution(c.width, c.height);
    Screen::SetDpi(c.dpi);
    engine::Time::SetTimeScale(c.timeScale);
    Move(c.touch, c.mouse, c.stick, c.dt);
    EXPECT_NEAR(provider->GetAxisValue(c.axis), c.expected, 1e-4f);
    // The expectation above does not abort on failure, so the normal time scale is restored after
    // a failing row too.
    engine::Time::SetTimeScale(1);
  }
}

// Goes through the reasons for an answer of zero one at a time while the input stays the same.
TEST_F(LookProviderTest, AnswersNothingWhenDisabledUnsetOrAskedForAnotherAxis) {
  Screen::SetResolution(1080, 2400);
  Screen::SetDpi(420);
  // All sources are moving here, so the zeros that follow come from the unset references and not
  // from idle devices.
  Move({108, 36}, {54, 54}, {1, 1}, 0.1);
  for (int axis : {0, 1, 2}) EXPECT_EQ(provider->GetAxisValue(axis), 0) << "unset, axis " << axis;

  AttachAll();
  // Proves that the input is live before the zero checks: 35 from touch, 25 from the mouse and 15
  // from the stick make 75, which is clamped to 36. No new frame is needed, since the provider
  // reads its sources when asked.
  ASSERT_NE(provider->GetAxisValue(0), 0);
  for (int axis : {-1, 3, 4}) EXPECT_EQ(provider->GetAxisValue(axis), 0) << "axis " << axis;
  provider->SetEnabled(false);
  for (int axis : {0, 1, 2}) EXPECT_EQ(provider->GetAxisValue(axis), 0) << "disabled, axis " << axis;
}

// The trigger value comes back as it is: 0.75 in, 0.75 out, with no sensitivity, frame time or
// clamp applied.
TEST_F(LookProviderTest, ThirdAxisReadsItsActionAsAFloat) {
  provider->ZAxis = controls->Reference(controls->Player().Trigger_Left());
  InputSystem::QueueValue(gamepad->leftTrigger(), 0.75f);
  Frame();
  EXPECT_FLOAT_EQ(provider->GetAxisValue(2), 0.75f);
}

TEST_F(LookProviderTest, SourcesOfADisposedActionSetReadAsNone) {
  Screen::SetResolution(1080, 2400);
  AttachAll();
  provider->ZAxis = controls->Reference(controls->Player().Trigger_Left());
  Move({108, 0}, {}, {1, 0}, 0.1);
  ASSERT_NE(provider->GetAxisValue(0), 0);
  // Destroys the actions while the provider still holds its references. It must treat an expired
  // reference like an unset one.
  controls.reset();
  for (int axis : {0, 1, 2}) EXPECT_EQ(provider->GetAxisValue(axis), 0) << "axis " << axis;
}

// The rig is added to the provider's own object and is given no explicit link to it, so the camera
// has to find its input source there. The second object carries the camera and brain that produce
// the output.
TEST_F(LookProviderTest, OrbitCameraOnTheSameObjectTakesItsAnswerAsTheFrameChange) {
  RegisterGameTypes();
  ASSERT_NE(engine::TypeRegistry::Find("CombinedLookInputProvider"), nullptr);
  auto* rig = provider->gameObject()->AddComponent<engine::FreeLookCamera>();
  engine::GameObject* output = engine::GameObject::Create("Output");
  output->AddComponent<engine::Camera>();
  output->AddComponent<engine::CameraBrain>();
  Frame();  // the first frame has no length
  // The rig's starting angle is not assumed, so only the change across the next frame is compared.
  const float before = rig->xAxis().value;
  AttachAll();
  InputSystem::QueueValue(gamepad->rightStick(), Vector2(1, 0));
  Frame(0.1);
  // Full deflection at 150 per second over 0.1 s gives 15. If the camera multiplied the answer by
  // the frame time once more, the change would be only 1.5.
  EXPECT_NEAR(rig->xAxis().value - before, 15, 1e-3f);
}

TEST_F(LookProviderTest, SceneContentSetsEveryTuningField) {
  RegisterGameTypes();
  // Pairs the property name used in content with the member it has to reach, so one loop can write
  // the JSON and another can check the result.
  struct Field {
    const char* name;
    float CombinedLookInputProvider::*member;
    float value;
  };
  // The values are all different, so two properties registered to each other's member would be
  // noticed.
  const Field fields[] = {
      {"SensitivityStickX", &CombinedLookInputProvider::SensitivityStickX, 11},
      {"SensitivityStickY", &CombinedLookInputProvider::SensitivityStickY, 12},
      {"SensitivityMouseX", &CombinedLookInputProvider::SensitivityMouseX, 13},
      {"SensitivityMouseY", &CombinedLookInputProvider::SensitivityMouseY, 14},
      {"SensitivityTouchX", &CombinedLookInputProvider::SensitivityTouchX, 15},
      {"SensitivityTouchY", &CombinedLookInputProvider::SensitivityTouchY, 16},
      {"MaxSpeedX", &CombinedLookInputProvider::MaxSpeedX, 17},
      {"MaxSpeedY", &CombinedLookInputProvider::MaxSpeedY, 18},
  };
  std::string properties;
  // The separator is written before each entry except the first, giving "SensitivityStickX":
  // 11.000000, "SensitivityStickY": 12.000000 and so on, without a trailing comma that JSON would
  // reject.
  for (const Field& f : fields)
    properties += (properties.empty() ? "\"" : ", \"") + std::string(f.name) + "\": " + std::to_string(f.value);
  const std::string text =
      R"({"name": "Spectator Camera", "components": [{"type": "CombinedLookInputProvider", "properties": {)" +
      properties + "}}]}";
  engine::GameObject* object = engine::ContentLoader::BuildTemplate(text, "test");
  ASSERT_NE(object, nullptr);
  auto* loaded = object->GetComponent<CombinedLookInputProvider>();
  ASSERT_NE(loaded, nullptr);
  // Exact comparison works because small whole numbers are represented exactly as floats and
  // survive the trip through text.
  for (const Field& f : fields) EXPECT_EQ(loaded->*f.member, f.value) << f.name;
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0u);
}

}  // namespace
