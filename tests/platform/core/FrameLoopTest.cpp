// Frame time, time scale, frame count and the paced loop, on a manual clock.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/services/Application.h"
#include "support/EngineFixture.h"

using engine::Application;
using engine::GameObject;
using engine::Time;

namespace {

// Steps the engine on a manual clock and checks the time values, the input state and the pacing
// that follow from it. Most tests call Frame with a step in seconds and read Time afterwards,
// while the last one hands control to Run until a behaviour quits. The target frame rate and the
// quit request are static, so the destructor resets Application after each test.
class FrameLoopTest : public test_support::EngineTest {
 protected:
  ~FrameLoopTest() override { Application::ResetStatics(); }
};

TEST_F(FrameLoopTest, ScaledAndUnscaledTimeFollowTheClock) {
  Frame(0.5);  // the first frame has no previous frame to measure from
  EXPECT_EQ(Time::frameCount(), 1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);

  Frame(0.1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
  // The 0.5 s before the first frame is not part of game time, but it is part of the real time
  // below: 0.5 + 0.1 = 0.6.
  EXPECT_NEAR(Time::time(), 0.1, 1e-6);
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 0.6);
  EXPECT_DOUBLE_EQ(Time::realtimeAtFrameStart(), 0.6);

  Time::SetTimeScale(0.5f);
  Frame(0.1);
  // Half of the 0.1 s step, so game time goes from 0.1 to 0.15 while unscaled time goes from 0.1
  // to 0.2.
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
  EXPECT_NEAR(Time::time(), 0.15, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 0.2, 1e-6);

  Time::SetTimeScale(0.0f);
  Frame(0.1);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
  // A scale of zero stops game time but not the frames: this is the fourth.
  EXPECT_EQ(Time::frameCount(), 4);

  // A NaN scale from outside is refused; a negative one stops time.
  Time::SetTimeScale(0.5f);
  Time::SetTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
  Time::SetTimeScale(-2.0f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(FrameLoopTest, InputQueuedBetweenFramesIsTheNextFramesState) {
  auto* keyboard = engine::InputSystem::AddDevice<engine::Keyboard>();
  const engine::Key w = engine::Key::W;
  keyboard->QueueKey(w, true);
  // Queued input does not touch the state until a frame takes it in, so code sees one steady state
  // during a frame.
  EXPECT_FALSE(keyboard->key(w).isPressed());
  Frame();
  EXPECT_TRUE(keyboard->key(w).isPressed());
  EXPECT_TRUE(keyboard->key(w).wasPressedThisFrame());
  Frame();
  EXPECT_TRUE(keyboard->key(w).isPressed());
  // The press is reported for one frame, while isPressed stays true for as long as the key is
  // held.
  EXPECT_FALSE(keyboard->key(w).wasPressedThisFrame());
  engine::InputSystem::ResetStatics();
}

TEST_F(FrameLoopTest, LongStallIsCappedInGameTimeButNotInRealTime) {
  // Gives the stall a previous frame to be measured from; as the first frame it would have a delta
  // of zero and the cap would not be tested.
  Frame();
  Frame(5.0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 5.0f);
}

TEST_F(FrameLoopTest, RunPacesFramesAtTheTargetRateUntilQuit) {
  // Notes the start time of each frame it is updated in and asks to quit at the thirtieth.
  class QuitAfter : public engine::MonoBehaviour {
   protected:
    void Update() override {
      starts.push_back(Time::realtimeAtFrameStart());
      if (starts.size() == 30) Application::Quit();
    }

   public:
    std::vector<double> starts;
  };
  // The pointer is read after Run has returned, so Run has to leave the scene's objects alive.
  auto* counter = static_cast<QuitAfter*>(GameObject::Create("Q")->AddComponent(std::make_unique<QuitAfter>()));
  Application::SetTargetFrameRate(60);
  engine().Run();
  // Start is before the first update, so 30 updates are 30 frames after the first Start frame.
  ASSERT_EQ(counter->starts.size(), 30u);
  // Thirty starts give 29 gaps, each expected to be 1/60 s. The manual clock allows the tight
  // tolerance.
  for (size_t i = 1; i < counter->starts.size(); ++i)
    EXPECT_NEAR(counter->starts[i] - counter->starts[i - 1], 1.0 / 60.0, 1e-9);
}

}  // namespace
