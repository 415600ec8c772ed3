// Scene props: the wobble of one wriggler on the real clock, the ranges and phases a controller spreads
// along the chain above it, and the door description that content fills in and the client leaves alone.

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "platform/components/AudioSource.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "presentation/DoorControl.h"
#include "presentation/SquidWriggler.h"
#include "presentation/SquidWrigglerController.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Float sines and rotations do not land exactly on 0 or 1; the cosine of kHalfPi, for example,
// comes out near -4e-8.
constexpr float kTolerance = 1e-5f;
// Serves both as a clock time in seconds and as a phase in radians: at speed 1 it is where the
// sine reaches its peak.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

class ScenePropsTest : public test_support::EngineTest {
 protected:
  // Runs one frame with the clock at `seconds` (new components start and update in it).
  void FrameAt(double seconds) {
    // The time is set before the tick, so everything that updates in this frame reads exactly
    // `seconds`.
    clock.Set(seconds);
    engine().Tick();
  }

  std::vector<GameObject*> BuildInWorld(const std::string& text) {
    // The type names in the content text can only become game components once the types are
    // registered.
    RegisterGameTypes();
    std::vector<GameObject*> roots;
    // A failed build is reported but does not stop the test, since a fatal assertion cannot be
    // used in a function that returns a value. Callers check the number of roots before they index
    // it.
    EXPECT_TRUE(engine::ContentLoader::BuildScene(text, "props.json", roots));
    // Building only hands back the root objects; adding them to the active scene makes them take
    // part in frames. No frame runs here, so the caller decides the time of the first one.
    for (GameObject* root : roots) engine().AddToWorld(root, engine().activeScene());
    return roots;
  }
};

// --- SquidWriggler ---

struct WobbleCase {
  const char* name;
  Vector3 range, speed, offset;
  Vector3 initialEuler;
  double seconds;
  // Two axes pin the rotation down completely, where forward alone would miss a roll around it.
  // Comparing axes also avoids the sign of the quaternion, as q and -q turn a vector alike.
  Vector3 forward, up;  // the object's local axes after the frame
};

TEST_F(ScenePropsTest, WobbleFollowsTheRealClockOnTopOfTheStartRotation) {
  // The expected axes fit an angle of range * sin(speed * seconds + offset) on each axis, in
  // degrees. The first case gives 90 * sin(pi/2) = 90, which pitches forward straight down. The
  // second gives 90 * sin(2 * pi/2 + pi/2) = -90, which pitches it straight up.
  const WobbleCase cases[] = {
      {"pitch at a quarter period", {90, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, kHalfPi, {0, -1, 0}, {0, 0, 1}},
      {"phase and frequency", {90, 0, 0}, {2, 1, 1}, {kHalfPi, 0, 0}, {0, 0, 0}, kHalfPi, {0, 1, 0}, {0, 0, -1}},
      // Applied on the left: the start yaw turns forward to the right, and the pitch then leaves it there.
      {"wobble left of the start rotation",
       {90, 0, 0},
       {1, 1, 1},
       {0, 0, 0},
       {0, 90, 0},
       kHalfPi,
       {1, 0, 0},
       {0, 0, 1}},
      {"yaw about up", {0, 90, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, kHalfPi, {1, 0, 0}, {0, 1, 0}},
      {"zero range keeps the start rotation", {0, 0, 0}, {3, 5, 7}, {1, 2, 3}, {0, 90, 0}, 1.234, {1, 0, 0}, {0, 1, 0}},
  };
  for (const WobbleCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* arm = GameObject::Create("Arm");
    // Set before the wriggler is added, because the wriggler remembers the rotation it finds and
    // wobbles around it.
    arm->transform()->SetLocalRotation(Quaternion::Euler(c.initialEuler));
    auto* wriggler = arm->AddComponent<SquidWriggler>();
    wriggler->range = c.range;
    wriggler->speed = c.speed;
    wriggler->offset = c.offset;
    // The wriggler's first frame, so its fields have to be filled in by now.
    FrameAt(c.seconds);
    const Quaternion local = arm->transform()->localRotation();
    ExpectNear(local * Vector3::forward(), c.forward);
    ExpectNear(local * Vector3::up(), c.up);
    // Removed at once, so the next case's frame moves only its own arm.
    engine::Object::DestroyImmediate(arm);
  }
}

TEST_F(ScenePropsTest, ZeroRangeStaysAtTheStartRotationFrameAfterFrame) {
  GameObject* arm = GameObject::Create("Arm");
  const Quaternion start = Quaternion::Euler(10, 20, 30);
  arm->transform()->SetLocalRotation(start);
  // Speed and offset keep their defaults; with a range of zero the sine is multiplied away,
  // whatever they are.
  arm->AddComponent<SquidWriggler>()->range = Vector3(0, 0, 0);
  // The pose is checked after every frame, so a start rotation applied again on top of the current
  // one would show up from one frame to the next.
  for (int frame = 0; frame < 5; ++frame) {
    Frame(0.37);
    const Quaternion local = arm->transform()->localRotation();
    ExpectNear(local * Vector3::forward(), start * Vector3::forward());
    ExpectNear(local * Vector3::up(), start * Vector3::up());
  }
  // Every pose is built from the remembered rotation, so the frames must not have changed it.
  EXPECT_EQ(arm->GetComponent<SquidWriggler>()->initialOrientation, start);
}

// --- SquidWrigglerController ---

// A value no controller writes, to see which wrigglers were left alone.
constexpr Vector3 kUntouched{99, 99, 99};

struct ChainCase {
  const char* name;
  // From the top of the hierarchy down to the controller's parent: true where the object has a wriggler.
  std::vector<bool> ancestors;
  // Puts a wriggler on the controller's own object, which the controller must leave alone because
  // its chain starts at the parent.
  bool wrigglerOnControllerObject;
  // With n links, link i counted from the top gets rangeStart + (rangeEnd - rangeStart) * i / (n -
  // 1) and an offset of i * offsetStep.
  Vector3 rangeStart, rangeEnd, offsetStep;
  // For each wriggler, top first (the controller's own object last when it has one): range and offset
  // after start, or kUntouched for both.
  std::vector<Vector3> ranges;
  // Must be as long as ranges, since the check loop reads both with the same index.
  std::vector<Vector3> phases;
};

TEST_F(ScenePropsTest, ControllerSpreadsRangesAndPhasesAlongTheChainAboveIt) {
  // In the four-link case, link 1 has x = 30 - 30 * 1/3 = 20 and y = 60 * 1/3 = 20, with an offset
  // of one step. A single link would make n - 1 zero, so it takes range_start as it is. In the
  // broken chain only the two links below the gap count, so they get the two ends of the range.
  const ChainCase cases[] = {
      {"three links",
       {true, true, true},
       false,
       {0, 0, 0},
       {30, 30, 30},
       {0.5f, 0, 0},
       {{0, 0, 0}, {15, 15, 15}, {30, 30, 30}},
       {{0, 0, 0}, {0.5f, 0, 0}, {1.0f, 0, 0}}},
      {"four links, axes apart",
       {true, true, true, true},
       false,
       {30, 0, 6},
       {0, 60, 6},
       {1, -0.25f, 2},
       {{30, 0, 6}, {20, 20, 6}, {10, 40, 6}, {0, 60, 6}},
       {{0, 0, 0}, {1, -0.25f, 2}, {2, -0.5f, 4}, {3, -0.75f, 6}}},
      {"parent without a wriggler changes nothing",
       {true, false},
       false,
       {0, 0, 0},
       {30, 30, 30},
       {0.5f, 0, 0},
       {kUntouched},
       {kUntouched}},
      {"chain ends at the first object without one",
       {true, false, true, true},
       false,
       {0, 0, 0},
       {30, 30, 30},
       {0.5f, 0, 0},
       {kUntouched, {0, 0, 0}, {30, 30, 30}},
       {kUntouched, {0, 0, 0}, {0.5f, 0, 0}}},
      {"one link takes range_start", {true}, false, {5, 5, 5}, {30, 30, 30}, {0.5f, 0, 0}, {{5, 5, 5}}, {{0, 0, 0}}},
      {"controller's own wriggler is not a link",
       {true, true},
       true,
       {0, 0, 0},
       {30, 30, 30},
       {0.5f, 0, 0},
       {{0, 0, 0}, {30, 30, 30}, kUntouched},
       {{0, 0, 0}, {0.5f, 0, 0}, kUntouched}},
  };
  // Three different components, so mixed-up axes would show. Speed is not spread: every link gets
  // the same value.
  const Vector3 controllerSpeed{2, 3, 4};
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SquidWriggler*> wrigglers;
    auto addWriggler = [&](GameObject* object) {
      auto* wriggler = object->AddComponent<SquidWriggler>();
      // All three fields start at the marker, so any write by the controller can be seen, even a
      // write of zero.
      wriggler->range = wriggler->speed = wriggler->offset = kUntouched;
      wrigglers.push_back(wriggler);
    };
    GameObject* top = nullptr;
    GameObject* parent = nullptr;
    // Builds from the top down, each link a child of the one before, and so fills wrigglers in the
    // same order as the expected lists.
    for (bool hasWriggler : c.ancestors) {
      GameObject* link = GameObject::Create("Link");
      if (parent) link->transform()->SetParent(parent->transform());
      if (!top) top = link;
      if (hasWriggler) addWriggler(link);
      parent = link;
    }
    GameObject* tip = GameObject::Create("Tip");
    tip->transform()->SetParent(parent->transform());
    if (c.wrigglerOnControllerObject) addWriggler(tip);
    // Added after the whole chain is in place and given its values before the first frame, because
    // it walks up its parents and writes to them when it starts.
    auto* controller = tip->AddComponent<SquidWrigglerController>();
    controller->range_start = c.rangeStart;
    controller->range_end = c.rangeEnd;
    controller->offset_step = c.offsetStep;
    controller->speed = controllerSpeed;
    Frame();

    // Guards the indexing below: there must be one expected entry for each wriggler that was
    // built.
    ASSERT_EQ(wrigglers.size(), c.ranges.size());
    for (size_t i = 0; i < wrigglers.size(); ++i) {
      SCOPED_TRACE("wriggler " + std::to_string(i));
      const SquidWriggler& w = *wrigglers[i];
      ExpectNear(w.range, c.ranges[i]);
      ExpectNear(w.offset, c.phases[i]);
      // The range entry also decides the speed: a wriggler is either written in full or not at
      // all.
      ExpectNear(w.speed, c.ranges[i] == kUntouched ? kUntouched : controllerSpeed);
    }
    // Destroying the top takes its children with it, down to the tip and its controller.
    engine::Object::DestroyImmediate(top);
  }
}

TEST_F(ScenePropsTest, TentacleFromContentWrigglesWithTheSpreadValues) {
  // The wrigglers have no properties in the content, so the values they move with come from the
  // controller on the tip. It has two links above it, which get the two ends of its range: 0 for
  // Base and 90 for Mid.
  const auto roots = BuildInWorld(R"({"objects": [
    {"name": "Base", "components": [{"type": "SquidWriggler"}],
     "children": [{"name": "Mid", "components": [{"type": "SquidWriggler"}],
       "children": [{"name": "Tip", "components": [{"type": "SquidWrigglerController", "properties": {
         "range_start": [0, 0, 0], "range_end": [90, 0, 0], "speed": [1, 1, 1],
         "offset_step": [0, 0, 0]}}]}]}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_FALSE(log.Contains("Content:"));
  // This is the first frame for all three objects, so the controller's values must reach the
  // wrigglers before they take their pose in it. Mid then pitches by 90 * sin(pi/2) = 90 degrees.
  FrameAt(kHalfPi);
  GameObject* base = roots[0];
  GameObject* mid = base->transform()->Find("Mid")->gameObject();
  // The base gets range 0 and stays put; the link next to the controller pitches a full 90 degrees.
  ExpectNear(base->transform()->localRotation() * Vector3::forward(), Vector3(0, 0, 1));
  ExpectNear(mid->transform()->localRotation() * Vector3::forward(), Vector3(0, -1, 0));
}

// --- DoorControl ---

TEST_F(ScenePropsTest, DoorDescriptionComesFromContentAndTheClientNeverMovesTheLeaves) {
  // The door refers to Left and Right by path although they come later in the text, so the
  // references can only be resolved once the children exist.
  const auto roots = BuildInWorld(R"({"objects": [
    {"name": "Door", "components": [{"type": "DoorControl", "properties": {
       "Door1": "Door/Left", "Door2": "Door/Right",
       "OpenPos1": [-2, 0, 0], "OpenPos2": [2, 0, 0], "ClosedPos1": [-0.5, 0, 0], "ClosedPos2": [0.5, 0, 0],
       "startTime": 1.5, "BaseSpeed": 3, "Openb": true, "closeb": false,
       "doors": "twoDoor", "PrimaryMoveDirection": "z",
       "ASList": ["Door/Left", "Door/Right"], "volumeForDoor": 0.8, "volumeForClose": 0.4}}],
     "children": [
       {"name": "Left", "position": [-0.5, 0, 0], "components": [{"type": "AudioSource"}]},
       {"name": "Right", "position": [0.5, 0, 0], "components": [{"type": "AudioSource"}]}]}]})");
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_FALSE(log.Contains("Content:"));
  auto* door = roots[0]->GetComponent<DoorControl>();
  ASSERT_NE(door, nullptr);
  GameObject* left = roots[0]->transform()->Find("Left")->gameObject();
  GameObject* right = roots[0]->transform()->Find("Right")->gameObject();
  EXPECT_EQ(door->Door1.get(), left);
  EXPECT_EQ(door->Door2.get(), right);
  EXPECT_EQ(door->OpenPos1, Vector3(-2, 0, 0));
  EXPECT_EQ(door->ClosedPos2, Vector3(0.5f, 0, 0));
  EXPECT_EQ(door->startTime, 1.5f);
  EXPECT_EQ(door->BaseSpeed, 3.0f);
  EXPECT_TRUE(door->Openb);
  EXPECT_EQ(door->doors, DoorTotal::twoDoor);
  EXPECT_EQ(door->PrimaryMoveDirection, MoveDirection::z);
  ASSERT_EQ(door->ASList.size(), 2u);
  // The list holds audio sources, so the path of an object has to yield the AudioSource on it, in
  // the order of the content; Door1, given the same path, yields the object itself.
  EXPECT_EQ(door->ASList[0].get(), left->GetComponent<engine::AudioSource>());
  EXPECT_EQ(door->ASList[1].get(), right->GetComponent<engine::AudioSource>());
  // 0.8 has no exact binary form, so exact equality holds only if the content value is rounded to
  // the same float as the literal.
  EXPECT_EQ(door->volumeForDoor, 0.8f);
  EXPECT_EQ(door->volumeForClose, 0.4f);

  // An open request, then a close request: the leaves stay where they are and no movement starts.
  Frames(30);
  // The content loads with Openb true, so the frames before this line ran with the open request;
  // now the request is turned round.
  door->Openb = false;
  door->closeb = true;
  Frames(30);
  // Both leaves begin at their closed positions, x = -0.5 and 0.5, so a door that obeyed the open
  // request would have taken them towards -2 and 2.
  EXPECT_EQ(left->transform()->position(), Vector3(-0.5f, 0, 0));
  EXPECT_EQ(right->transform()->position(), Vector3(0.5f, 0, 0));
  EXPECT_FALSE(door->currentCoroutine.isRunning());
  // A routine that has finished is not running either; the id of 0 adds that none was ever stored
  // here.
  EXPECT_EQ(door->currentCoroutine.id(), 0u);
  // Counts the routines of the whole engine, so one started without being kept in currentCoroutine
  // would be noticed too.
  EXPECT_EQ(engine().routines().count(), 0u);
}

}  // namespace
