// Routines wait across frames, are resumed between Update and LateUpdate, and stop with their owner.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;
using engine::WaitUntil;
using testing::ElementsAre;

namespace {

// Tests coroutines by noting steps with the frame they ran in, so one list shows both order and
// timing. The routines below are started by an Owner and write into its steps, next to the lines
// from its own Update and LateUpdate. Those two lines bracket the point in a frame where waiting
// routines are resumed. The fixture has already run frame 1 when a test begins, so the first
// Frame() in a test is frame 2.
struct Owner : engine::MonoBehaviour {
  std::vector<std::string> steps;
  void Note(std::string step) { steps.push_back(std::move(step) + "@" + std::to_string(engine::Time::frameCount())); }

 protected:
  void Update() override { Note("update"); }
  void LateUpdate() override { Note("late"); }
};

// Something awaitable that is not a routine: done when the test says.
struct Operation {
  // Changed by the test while a routine waits on the object, so the object must outlive that wait.
  bool done = false;
  bool isDone() const { return done; }
};

class RoutineTest : public test_support::EngineTest {
 protected:
  RoutineTest() {
    // AddComponent takes over the new Owner, and the fixture keeps a plain pointer. The cast is
    // valid because the object was created as an Owner right here.
    owner = static_cast<Owner*>(GameObject::Create("Owner")->AddComponent(std::make_unique<Owner>()));
    Frame();  // Start has run; frame 1
    owner->steps.clear();
  }
  Owner* owner;
};

Routine FrameSteps(Owner* o) {
  o->Note("begin");
  co_await NextFrame{};
  o->Note("next");
  co_await NextFrame{};
  o->Note("end");
}

TEST_F(RoutineTest, RunsAtOnceToItsFirstWaitThenBetweenUpdateAndLateUpdate) {
  // The first part of the routine runs inside this call, which is why "begin" carries frame 1,
  // before any Frame() of the test.
  auto running = owner->StartCoroutine(FrameSteps(owner));
  Frames(3);
  EXPECT_THAT(owner->steps, ElementsAre("begin@1", "update@2", "next@2", "late@2", "update@3", "end@3", "late@3",
                                        "update@4", "late@4"));
  EXPECT_FALSE(running.isRunning());
}

// The coroutine keeps references to flag and operation, not copies, so both must stay alive in the
// caller until it has passed its waits.
Routine WaitThings(Owner* o, bool& flag, Operation& operation) {
  co_await WaitUntil([&] { return flag; });
  o->Note("flag");
  co_await operation;
  o->Note("operation");
  co_await WaitForSeconds(0.5f);
  o->Note("game time");
  co_await WaitForSecondsRealtime(0.5f);
  o->Note("real time");
}

TEST_F(RoutineTest, WaitsForConditionsOperationsAndTime) {
  bool flag = false;
  Operation operation;
  owner->StartCoroutine(WaitThings(owner, flag, operation));
  Frames(2);
  flag = true;
  Frame();  // frame 4
  operation.done = true;
  // Halves game time but not real time, which lets the two timed waits differ.
  engine::Time::SetTimeScale(0.5f);
  // A frame of 0.125 s counts as 0.0625 s of game time. The first wait starts in frame 5 and needs
  // 0.5 / 0.0625 = 8 frames, ending in 13; the real-time wait needs 0.5 / 0.125 = 4 more, ending
  // in 17.
  Frames(16, 0.125);  // frames 5 to 20; binary fractions keep the sums exact
  std::vector<std::string> marks;
  // Leaves out the lines the Owner writes each frame; rfind with position 0 tests for a prefix.
  for (const auto& step : owner->steps)
    if (step.rfind("update", 0) != 0 && step.rfind("late", 0) != 0) marks.push_back(step);
  EXPECT_THAT(marks, ElementsAre("flag@4", "operation@5", "game time@13", "real time@17"));
}

Routine Inner(Owner* o) {
  o->Note("inner");
  co_await NextFrame{};
  o->Note("inner done");
}

Routine Outer(Owner* o) {
  co_await Inner(o);
  o->Note("outer");
}

TEST_F(RoutineTest, AwaitingANestedRoutineResumesWhenItEnds) {
  owner->StartCoroutine(Outer(owner));
  Frame();
  std::vector<std::string> marks;
  for (const auto& step : owner->steps)
    if (step.rfind("inner", 0) == 0 || step.rfind("outer", 0) == 0) marks.push_back(step);
  // Inner starts within the starting call, in frame 1. Outer goes on in the same frame in which
  // Inner ends, without losing one.
  EXPECT_THAT(marks, ElementsAre("inner@1", "inner done@2", "outer@2"));
}

// Has no end of its own, so if it stops, the stop came from outside.
Routine Forever(Owner* o) {
  for (;;) {
    o->Note("tick");
    co_await NextFrame{};
  }
}

TEST_F(RoutineTest, StopsWithItsOwner) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*stop)(Owner*, engine::Coroutine);
  };
  const Case cases[] = {
      {"StopCoroutine", [](Owner* o, engine::Coroutine c) { o->StopCoroutine(c); }},
      {"StopAllCoroutines", [](Owner* o, engine::Coroutine) { o->StopAllCoroutines(); }},
      {"deactivate", [](Owner* o, engine::Coroutine) { o->gameObject()->SetActive(false); }},
      {"destroy", [](Owner* o, engine::Coroutine) { engine::Object::Destroy(o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* o = static_cast<Owner*>(GameObject::Create(c.name)->AddComponent(std::make_unique<Owner>()));
    // In the destroy case the Owner is gone by the time its steps would be read; the Ref tells
    // whether o may still be used.
    engine::Ref<Owner> ref = o;
    auto running = o->StartCoroutine(Forever(o));
    Frame();
    c.stop(o, running);
    Frame();
    Frame();
    EXPECT_FALSE(running.isRunning());
    if (ref) {
      const auto ticks =
          std::count_if(o->steps.begin(), o->steps.end(), [](const std::string& s) { return s.rfind("tick", 0) == 0; });
      // One tick from the start and one from the frame before the stop; the two later frames add
      // none.
      EXPECT_EQ(ticks, 2);
    }
  }
}

Routine Throws(Owner* o) {
  // Waiting first makes the exception rise while the engine resumes the routine, not inside
  // StartCoroutine.
  co_await NextFrame{};
  o->Note("before");
  throw std::runtime_error("routine broke");
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithAnErrorLine) {
  auto running = owner->StartCoroutine(Throws(owner));
  Frames(2);
  EXPECT_FALSE(running.isRunning());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "routine broke"));
}

}  // namespace
