/*
 * Checks how SyncMovingObjects places, freezes, hides, fades and scales objects from received
 * state entries. A test registers objects with AddObject, feeds them through Entry with chosen
 * server frame numbers, calls Sync and then inspects the transforms and the per-object
 * PredictPosRotScale. Ages are measured against kNow, so the frame numbers given to Entry decide
 * whether an object counts as current or stale. Part of the tested state is static, so the fixture
 * resets it before and after a test. Fades follow the engine time advanced by Frame, not the dt
 * passed to Sync.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "events/RagDoll.h"
#include "platform/components/Camera.h"
#include "platform/components/LineRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr int kServerRate = 20;
// A server frame lasts 0.05 s, which puts kBehind at -0.0375 s.
constexpr float kInterframe = 1.0f / kServerRate;
// The client clock normally lies three quarters of a server frame behind the newest data.
constexpr float kBehind = -0.75f * kInterframe;
// The latest server frame the receiver accepted.
constexpr int32_t kNow = 100;
// In front of the camera, well inside the view.
const Vector3 kInView{0, 0, 10};

// A receiver at 20 Hz whose client camera stands at the origin looking along +z (near 0.3, far 100).
class SyncMovingObjectsTest : public test_support::EngineTest {
 protected:
  SyncMovingObjectsTest() {
    // Reset first, so switches a test sets in its body, such as drawObjectRadii, start from a
    // known state and are not wiped afterwards.
    test_support::ResetReceiverStatics();
    // The engine's first frame has no duration; later frames last what the test says.
    Frame();
  }
  ~SyncMovingObjectsTest() override {
    // The receiver is destroyed before the reset, so its destructor still sees the statics as the
    // test left them.
    receiver = nullptr;
    test_support::ResetReceiverStatics();
  }

  // Built on first use so a test can ask for radius markers first.
  SceneStateClient& Receiver() {
    // Later calls return the same receiver, so a switch meant to affect its construction has to be
    // set before the first AddObject. Setting frameCount to kNow fixes the frame from which the
    // ages of entries are counted.
    if (!receiver) {
      GameObject* cameraObject = GameObject::Create("ClientCamera");
      auto* camera = cameraObject->AddComponent<engine::Camera>();
      camera->SetAspect(1);
      camera->SetFarClipPlane(100);
      receiver = std::make_unique<SceneStateClient>(kServerRate, &cs, cameraObject);
      receiver->frameCount = kNow;
    }
    return *receiver;
  }

  // A registered moving object with radius 1 (no meshes); scalable when registered at scale 1.
  int16_t AddObject(const std::string& name, Vector3 position = kInView, Vector3 scale = {1, 1, 1}) {
    // The receiver has to exist before anything is registered; Sync relies on this call as well.
    Receiver();
    GameObject* obj = GameObject::Create(name);
    obj->transform()->SetPosition(position);
    obj->transform()->SetLocalScale(scale);
    // The tests use the registered id as an index into this vector. That holds because ids are
    // handed out from 0 in registration order and objects are added nowhere else.
    objects.push_back(obj);
    return SceneState::RegisterMovingObject(obj);
  }

  // Returns a reference into the receiver's static table, so a test can both inspect the state and
  // force values such as replaced or appearTransition.
  static PredictPosRotScale& State(int16_t id) {
    return SceneStateClient::visibleObjectsState[static_cast<size_t>(id)];
  }
  GameObject* Obj(int16_t id) const { return objects[static_cast<size_t>(id)]; }

  // One full entry as the state packet writes it: the scale only for objects that may scale.
  static void Entry(int16_t id, int32_t frame, Vector3 p, float scale = 1) {
    // The frame number goes in first, then the values that belong to it. Two calls with
    // consecutive frames give the object a velocity; a single call leaves it standing at p.
    PredictPosRotScale& st = State(id);
    st.NewFrame(frame);
    st.NewPos(p.x, p.y, p.z);
    st.NewRot(0, 0, 0, PredictPosRotScale::kRebuildW, false);
    if (SceneState::movingObjects[static_cast<size_t>(id)].allowScale) st.NewScale(scale);
  }

  // Uses the pointer directly instead of Receiver(), so at least one AddObject must come first or
  // the pointer is null.
  void Sync(float dt = kBehind) { receiver->SyncMovingObjects(cs, dt); }

  // The receiver is given a pointer to this state, so it is declared first and outlives the
  // receiver.
  ClientState cs;
  std::unique_ptr<SceneStateClient> receiver;
  std::vector<GameObject*> objects;
};

TEST_F(SyncMovingObjectsTest, FreshObjectIsPlacedBetweenItsLastTwoEntries) {
  const int16_t id = AddObject("Mover");
  Obj(id)->SetActive(false);
  Entry(id, kNow - 1, {0, 0, 10});
  Entry(id, kNow, {1, 0, 10});
  Sync();
  // The entries are 1 unit apart over 0.05 s, a speed of 20 units/s. Going back 0.0375 s from the
  // newest entry gives x = 1 - 20 * 0.0375 = 0.25. The object was inactive, so the sync also has
  // to switch it on.
  const Vector3 p = Obj(id)->transform()->position();
  EXPECT_FLOAT_EQ(p.x, 0.25f);
  EXPECT_FLOAT_EQ(p.z, 10);
  EXPECT_TRUE(Obj(id)->activeSelf());
}

TEST_F(SyncMovingObjectsTest, EntriesOlderThan25FramesAreStale) {
  struct Case {
    int32_t age;  // server frames since the object's last entry; negative: from the future
    bool stale;
  };
  // The limit is inclusive: age 25 is still extrapolated and age 26 is not. Age -1 means last =
  // 101, ahead of the receiver's frame 100, and is treated like data that is too old.
  const Case cases[] = {{0, false}, {25, false}, {26, true}, {-1, true}};
  for (const Case& c : cases) {
    const int16_t id = AddObject("Mover" + std::to_string(c.age));
    const int32_t last = kNow - c.age;
    Entry(id, last - 1, {0, 0, 10});
    Entry(id, last, {0, 0, 10.2f});
  }
  Sync();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.age);
    const auto id = static_cast<int16_t>(i);
    const Vector3 p = Obj(id)->transform()->position();
    if (c.stale) {
      // Frozen where it was, still visible in the view, and waiting for a new track.
      EXPECT_EQ(p, kInView);
      // With replaced set, the old entries no longer move the object, so it does not jump along an
      // outdated track later.
      EXPECT_TRUE(State(id).replaced);
    } else {
      // Extrapolated at 4 units/s from the last entry.
      EXPECT_FLOAT_EQ(p.z, 10.2f + 4.0f * (kInterframe * static_cast<float>(c.age) + kBehind));
    }
    EXPECT_TRUE(Obj(id)->activeSelf());
  }
}

TEST_F(SyncMovingObjectsTest, ReplacedObjectIsNotMovedUntilItsNextEntry) {
  const int16_t id = AddObject("Mover");
  Entry(id, kNow, {3, 0, 10});
  // Set after Entry, so the flag is in force during the sync even though the entry is current;
  // otherwise the object would go to x = 3.
  State(id).replaced = true;
  Sync();
  EXPECT_EQ(Obj(id)->transform()->position(), kInView);
}

TEST_F(SyncMovingObjectsTest, ScaleIsAppliedToScalableObjectsOnly) {
  const int16_t scalable = AddObject("Scalable");
  // Registration at scale 2 makes this object non-scalable. Entry then leaves out the 5, and the
  // object has to keep its own scale.
  const int16_t fixed = AddObject("Fixed", kInView, {2, 2, 2});
  ASSERT_TRUE(SceneState::movingObjects[static_cast<size_t>(scalable)].allowScale);
  ASSERT_FALSE(SceneState::movingObjects[static_cast<size_t>(fixed)].allowScale);
  for (const int16_t id : {scalable, fixed}) {
    Entry(id, kNow - 1, {0, 0, 10}, 5);
    Entry(id, kNow, {0, 0, 10}, 5);
  }
  Sync();
  EXPECT_EQ(Obj(scalable)->transform()->localScale(), Vector3(5, 5, 5));
  EXPECT_EQ(Obj(fixed)->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(SyncMovingObjectsTest, StaleObjectOutsideTheViewIsHidden) {
  struct Case {
    const char* what;
    Vector3 position;
    bool visible;
  };
  // The test uses the bounding sphere of radius 1, not the centre. At z = -0.8 the sphere reaches
  // 0.2, short of the near plane at 0.3; at z = -0.6 it reaches 0.4 and counts as visible. The
  // object at 150 stays visible although the far plane is at 100, so distance alone does not hide
  // an object.
  const Case cases[] = {
      {"in view", kInView, true},
      {"sphere just behind the camera", {0, 0, -0.8f}, false},
      {"sphere touching the near plane", {0, 0, -0.6f}, true},
      {"far to the left", {-50, 0, 10}, false},
      {"above the view", {0, 50, 10}, false},
      {"beyond the far plane", {0, 0, 150}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int16_t id = AddObject(c.what, c.position);
    // Age 30 is past the 25-frame limit, so visibility is decided by the stale path.
    Entry(id, kNow - 30, c.position);
  }
  Sync();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(objects[i]->activeSelf(), cases[i].visible);
  }
}

TEST_F(SyncMovingObjectsTest, CullingMarksAndRagdollDecideWhatHappensToStaleObjects) {
  // Behind the camera, so an unmarked object would be hidden; and in view, so it would stay.
  const Vector3 behind{0, 0, -5};
  struct Case {
    const char* what;
    Vector3 position;
    bool neverCull;
    bool aggressive;
    bool enabledRagdoll;
    bool visible;
  };
  // A never-cull mark outranks an aggressive one, and an aggressive mark hides an object even in
  // view. Without marks the view decides, and an enabled ragdoll changes nothing about that.
  const Case cases[] = {
      {"never cull out of view", behind, true, false, false, true},
      {"aggressive cull in view", kInView, false, true, false, false},
      {"both marks: never cull wins", behind, true, true, false, true},
      {"enabled ragdoll is culled as usual", behind, false, false, true, false},
      {"enabled ragdoll in view stays", kInView, false, false, true, true},
  };
  for (const Case& c : cases) {
    const int16_t id = AddObject(c.what, c.position);
    const auto slot = static_cast<size_t>(id);
    SceneState::movingObjectsNeverCull[slot] = c.neverCull;
    SceneState::movingObjectsAgressiveCull[slot] = c.aggressive;
    if (c.enabledRagdoll) Obj(id)->AddComponent<VantrelSync::RagDoll>();
    Entry(id, kNow - 30, c.position);
  }
  Sync();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(objects[i]->activeSelf(), cases[i].visible);
    // Culling changes visibility only; even a hidden object stays where it was.
    EXPECT_EQ(objects[i]->transform()->position(), cases[i].position);
  }
  EXPECT_TRUE(State(0).replaced);  // never-cull stopped interpolating
}

TEST_F(SyncMovingObjectsTest, OnlyShowSentFramesHidesEveryObjectMissingFromTheLatestPacket) {
  // An age of one frame would normally still be interpolated. With this switch just the objects
  // with an entry for frame 100 remain, and the never-cull mark gives no protection.
  ClientState::onlyShowSentFrames = true;
  const int16_t sent = AddObject("Sent");
  const int16_t missing = AddObject("Missing");
  const int16_t neverCull = AddObject("NeverCull");
  SceneState::movingObjectsNeverCull[static_cast<size_t>(neverCull)] = true;
  Entry(sent, kNow, kInView);
  Entry(missing, kNow - 1, kInView);
  Entry(neverCull, kNow - 1, kInView);
  Sync();
  EXPECT_TRUE(Obj(sent)->activeSelf());
  EXPECT_FALSE(Obj(missing)->activeSelf());
  EXPECT_FALSE(Obj(neverCull)->activeSelf());
}

TEST_F(SyncMovingObjectsTest, InactiveStaleObjectIsLeftAlone) {
  const int16_t id = AddObject("Hidden", {0, 0, -5}, {1, 1, 1});
  Entry(id, kNow - 30, {0, 0, -5}, 3);
  // A half-finished transition and an unapplied scale of 3 would reveal any work done on the
  // object. The sync has to skip it before touching the transition, the replaced flag or the
  // scale.
  State(id).appearTransition = 0.5f;
  Obj(id)->SetActive(false);
  Sync();
  EXPECT_FALSE(Obj(id)->activeSelf());
  EXPECT_EQ(State(id).appearTransition, 0.5f);
  EXPECT_FALSE(State(id).replaced);
  EXPECT_EQ(Obj(id)->transform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(SyncMovingObjectsTest, CharacterWhoseRagdollIsOffFadesOutHorizontally) {
  const int16_t scalable = AddObject("Character");
  const int16_t fixed = AddObject("Statue", kInView, {2, 2, 2});
  for (const int16_t id : {scalable, fixed}) {
    // A ragdoll component that is switched off selects the fade-out; stale objects without one are
    // not faded.
    Obj(id)->AddComponent<VantrelSync::RagDoll>()->isEnabled = false;
    Entry(id, kNow - 31, kInView, 2);
    Entry(id, kNow - 30, kInView, 2);
  }
  // Each frame lowers the transition by 0.2 s * 3.
  Frame(0.2);
  Sync();
  // The transition falls from 1 to 1 - 0.2 * 3 = 0.4. Width and depth become 2 * 0.4 = 0.8 while
  // the height stays 2.
  EXPECT_NEAR(State(scalable).appearTransition, 0.4f, 1e-6f);
  const Vector3 half = Obj(scalable)->transform()->localScale();
  EXPECT_NEAR(half.x, 0.8f, 1e-6f);
  EXPECT_EQ(half.y, 2.0f);
  EXPECT_NEAR(half.z, 0.8f, 1e-6f);
  EXPECT_TRUE(Obj(scalable)->activeSelf());
  EXPECT_TRUE(Obj(fixed)->activeSelf());

  Frame(0.2);
  Sync();
  for (const int16_t id : {scalable, fixed}) {
    SCOPED_TRACE(Obj(id)->name());
    // The second step would reach 0.4 - 0.6 = -0.2 and is clamped to 0. Only then is the object
    // deactivated, and its full scale is put back so that it does not return flattened.
    EXPECT_EQ(State(id).appearTransition, 0.0f);
    EXPECT_FALSE(Obj(id)->activeSelf());
    EXPECT_EQ(Obj(id)->transform()->localScale(), Vector3(2, 2, 2));
  }

  // Back in the data stream, a non-scalable object still has its own scale (it never receives one).
  Entry(fixed, kNow, kInView);
  Sync();
  EXPECT_TRUE(Obj(fixed)->activeSelf());
  EXPECT_EQ(Obj(fixed)->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(SyncMovingObjectsTest, StaleNonScalableObjectKeepsItsScaleWhenCaughtMidFade) {
  const int16_t id = AddObject("Statue", kInView, {2, 2, 2});
  Entry(id, kNow - 30, kInView);
  // There is no ragdoll here, so the fade is not continued: the transition jumps to 1. No entry
  // carries a scale for this object, so its own scale of 2 has to survive.
  State(id).appearTransition = 0.3f;
  Sync();
  EXPECT_EQ(State(id).appearTransition, 1.0f);
  EXPECT_EQ(Obj(id)->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(SyncMovingObjectsTest, ReappearingObjectGrowsHorizontally) {
  const int16_t id = AddObject("Appearing");
  Entry(id, kNow - 1, kInView, 2);
  Entry(id, kNow, kInView, 2);
  State(id).appearTransition = 0.5f;
  Frame(0.1);
  Sync();
  // A current object fades in at the same rate: 0.5 + 0.1 * 3 = 0.8, so width and depth are 2 *
  // 0.8 = 1.6. The next step would give 1.1 and is clamped to 1.
  EXPECT_NEAR(State(id).appearTransition, 0.8f, 1e-6f);
  const Vector3 growing = Obj(id)->transform()->localScale();
  EXPECT_NEAR(growing.x, 1.6f, 1e-6f);
  EXPECT_EQ(growing.y, 2.0f);
  EXPECT_NEAR(growing.z, 1.6f, 1e-6f);

  Frame(0.1);
  Sync();
  EXPECT_EQ(State(id).appearTransition, 1.0f);
  EXPECT_EQ(Obj(id)->transform()->localScale(), Vector3(2, 2, 2));
}

TEST_F(SyncMovingObjectsTest, StaleObjectCaughtMidFadeIsShownWhole) {
  const int16_t id = AddObject("Paused");
  Entry(id, kNow - 31, kInView, 2);
  Entry(id, kNow - 30, kInView, 2);
  State(id).appearTransition = 0.3f;
  Sync();
  EXPECT_EQ(State(id).appearTransition, 1.0f);
  // The object was created at scale 1, so the 2 shows that the last received scale is applied in
  // full, not multiplied by the leftover 0.3.
  EXPECT_EQ(Obj(id)->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_TRUE(Obj(id)->activeSelf());
}

TEST_F(SyncMovingObjectsTest, MissingObjectIsReportedOncePerId) {
  const int16_t first = AddObject("Gone1");
  const int16_t kept = AddObject("Kept");
  const int16_t second = AddObject("Gone2");
  Entry(kept, kNow, {2, 0, 10});
  engine::Object::Destroy(Obj(first));
  engine::Object::Destroy(Obj(second));
  // A frame passes after Destroy, so the objects are gone when the sync reaches their slots.
  Frame();
  Sync();
  // The second pass meets the same two null slots again, yet the log must still hold one line for
  // each id.
  Sync();
  for (const int16_t id : {first, second}) {
    const std::string line =
        "SyncMovingObjects: movingObjects[" + std::to_string(id) + "].obj is null on client - inactive in scene?";
    EXPECT_EQ(log.Count("ConsoleMessage: " + line), 1u) << line;
  }
  // The objects after a missing one are still placed.
  EXPECT_EQ(Obj(kept)->transform()->position().x, 2.0f);
}

TEST_F(SyncMovingObjectsTest, RadiusMarkersFollowTheirObjects) {
  SceneStateClient::drawObjectRadii = true;
  const int16_t shown = AddObject("Shown");
  const int16_t hidden = AddObject("Hidden", {0, 0, -5});
  // There is a marker slot for every possible id, so markers can be looked up by object id.
  ASSERT_EQ(SceneStateClient::radiusGameObjects.size(), static_cast<size_t>(SceneState::maxMovingObjects));
  Entry(shown, kNow - 1, {0, 0, 10});
  Entry(shown, kNow, {1, 0, 10});
  Entry(hidden, kNow - 30, {0, 0, -5});
  Sync();

  GameObject* marker = SceneStateClient::radiusGameObjects[static_cast<size_t>(shown)].get();
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_EQ(marker->name(), "ObjRadius0: Shown");
  const Vector3 centre = Obj(shown)->transform()->position();
  // The marker is placed after its object has moved, so both are at the interpolated x = 0.25 and
  // not at the registered position.
  EXPECT_EQ(marker->transform()->position(), centre);
  const auto* line = marker->GetComponent<engine::LineRenderer>();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->loop());
  EXPECT_FLOAT_EQ(line->startWidth(), 0.02f);
  EXPECT_FLOAT_EQ(line->endWidth(), 0.02f);
  EXPECT_EQ(line->startColor(), engine::Color::green());
  ASSERT_GT(line->positionCount(), 2);
  // The line positions are in world space: they lie on a circle of the object's radius 1 around
  // its new centre.
  for (const Vector3& p : line->GetPositions()) EXPECT_NEAR(Vector3::Distance(p, centre), 1.0f, 1e-5f);

  GameObject* hiddenMarker = SceneStateClient::radiusGameObjects[static_cast<size_t>(hidden)].get();
  EXPECT_FALSE(Obj(hidden)->activeSelf());
  EXPECT_FALSE(hiddenMarker->activeSelf());
  EXPECT_EQ(hiddenMarker->name(), "ObjRadius1: Hidden");

  SceneStateClient::drawObjectRadii = false;
  // Switching the option off does not destroy the marker; the next sync deactivates it, so the
  // pointer taken above is still usable.
  Sync();
  EXPECT_FALSE(marker->activeSelf());
}

}  // namespace
