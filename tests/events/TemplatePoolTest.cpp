// Created objects: templates cloned under the spawn root, numbered pools, and the registration of every
// created object under the id the server gave its path.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "events/EventInstantiatePrefab.h"
#include "events/EventInstantiatePrefabPool.h"
#include "events/GameObjectReferenceManager.h"
#include "events/SyncTypes.h"
#include "events/VantrelSyncAnimator.h"
#include "events/VantrelSyncReceiver.h"
#include "events/VantrelSyncTransform.h"
#include "platform/components/CharacterController.h"
#include "platform/components/ComponentTypes.h"
#include "platform/components/Joint.h"
#include "platform/components/Rigidbody.h"
#include "platform/content/Resources.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using namespace VantrelSync;

// A moving ball with a stationary light below it; both carry physics the client does not simulate.
std::string BallTemplate(bool active) {
  return std::string(R"({"name": "Ball", "active": )") + (active ? "true" : "false") + R"(,
      "components": [{"type": "Rigidbody"}, {"type": "VantrelSyncTransform"}],
      "children": [{"name": "Light", "components": [{"type": "Rigidbody"}, {"type": "VantrelSyncReceiver"}]}]})";
}

class TemplateTest : public test_support::EngineTest {
 protected:
  // The order matters: the static reset comes first because the registry and the spawn root set up
  // afterwards are static state too, or work on it. The root must exist before an event runs,
  // since the clones are placed under it.
  TemplateTest() {
    test_support::ResetReceiverStatics();
    engine::RegisterComponentTypes();
    RegisterSyncTypes();
    engine::Resources::SetRoot(dir.path() / "res");
    registry = std::make_unique<SceneState>(false, 30);
    SpawnRoot::root = GameObject::Create("Client");
  }
  ~TemplateTest() override {
    // Released before the statics are reset, in the reverse order of the set-up.
    registry.reset();
    engine::Resources::ResetStatics();
    test_support::ResetReceiverStatics();
  }

  void WriteTemplate(const std::string& name, const std::string& json) const {
    dir.Write("res/" + name + ".json", json);
  }

  // The path is relative to the parent, such as "Light" below a pool member. The result is null
  // when nothing matches, so callers assert on it before using it.
  static GameObject* Child(GameObject* parent, const std::string& path) {
    engine::Transform* found = parent->transform()->Find(path);
    return found ? found->gameObject() : nullptr;
  }

  // The object must carry a sync component, as the result is used without a null check. The lookup
  // by base type also finds VantrelSyncTransform and VantrelSyncAnimator. An id of -1 means the
  // object is not registered.
  static int16_t IdOf(GameObject* object) { return object->GetComponent<VantrelSyncReceiver>()->objId; }

  test_support::TempDir dir;
  std::unique_ptr<SceneState> registry;
};

struct PoolCase {
  // Also used as the test's name suffix, so it must be unique and made of letters and digits only.
  const char* label;
  bool activeTemplate;
  bool serverIds;  // the handshake installed the server's lists
  // Passed to the event unchanged; 0 still gives one member.
  uint16_t count;
};

void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.label; }

class TemplatePoolTest : public TemplateTest, public testing::WithParamInterface<PoolCase> {};

// Moving ids the server gave the members' paths, out of order so no id can come from counting.
constexpr int16_t kServerMovingIds[] = {7, 3, 9};
// Both id tables are indexed by member number, so a case with server ids can have three members at
// most.
constexpr int16_t kServerLightIds[] = {4101, 4099, 4100};

TEST_P(TemplatePoolTest, MembersAreNamedAfterThePoolAndRegisterOnceUnderTheirPathsIds) {
  const PoolCase& c = GetParam();
  WriteTemplate("Ball", BallTemplate(c.activeTemplate));
  // The expectations below follow the number of members really created, which is 1 for a count of
  // 0.
  const int members = c.count == 0 ? 1 : c.count;
  if (c.serverIds) {
    // The map is optional, and giving it a value is what marks the server's lists as present. Keys
    // are hashes of paths below the spawn root: "Balls/Ball_0" gets 7 and "Balls/Ball_0/Light"
    // gets 4101.
    SceneState::mapServerIds.emplace();
    for (int i = 0; i < members; ++i) {
      const std::string path = "Balls/Ball_" + std::to_string(i);
      (*SceneState::mapServerIds)[NameHash(path)] = kServerMovingIds[i];
      (*SceneState::mapServerIds)[NameHash(path + "/Light")] = kServerLightIds[i];
    }
    SceneState::movingObjectsCount = 10;  // the length of the server's moving list
  } else {
    // Each crate registers as its component is added, which brings the counter to 10, so the pool
    // members continue from there.
    for (int i = 0; i < 10; ++i) GameObject::Create("Crate" + std::to_string(i))->AddComponent<VantrelSyncTransform>();
  }
  // Both branches must arrive at the same counter, because the range logged by the pool starts
  // from it.
  ASSERT_EQ(SceneState::movingObjectsCount, 10);

  EventInstantiatePrefabPool pool;
  pool.prefab = "Ball";
  pool.count = c.count;
  EXPECT_TRUE(pool.Execute());

  // The range is worked out from the raw count: a count of 3 logs [10 - 12], while a count of 0
  // logs [10 - 9] although one member is created.
  EXPECT_TRUE(log.Contains("CreatePool: Ball X " + std::to_string(c.count) + " [10 - " +
                           std::to_string(10 + c.count - 1) + "]"));
  // The container is named after the template with an "s" added, so Ball gives Balls.
  GameObject* container = Child(SpawnRoot::root, "Balls");
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->transform()->childCount(), static_cast<size_t>(members));
  for (int i = 0; i < members; ++i) {
    SCOPED_TRACE(i);
    GameObject* member = container->transform()->GetChild(static_cast<size_t>(i))->gameObject();
    GameObject* light = Child(member, "Light");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(SceneState::GetFullNamePath(member), "Balls/Ball_" + std::to_string(i));
    // Shown by the state packet later, not here.
    EXPECT_FALSE(member->activeSelf());
    // Only the member's own physics goes, on every member, not just the first.
    EXPECT_EQ(member->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_NE(light->GetComponent<engine::Rigidbody>(), nullptr);

    // With the server's lists, the path decides: member 1 gets 3 and its light 4099. Without them,
    // both kinds are counted on separately: member 1 gets 11 and its light 4096.
    const int16_t moving = c.serverIds ? kServerMovingIds[i] : static_cast<int16_t>(10 + i);
    const int16_t stationary = c.serverIds ? kServerLightIds[i] : static_cast<int16_t>(4095 + i);
    EXPECT_EQ(IdOf(member), moving);
    EXPECT_EQ(IdOf(light), stationary);
    // The lookup from id to object has to agree with the id stored on the object, for moving and
    // stationary ones alike.
    EXPECT_EQ(SceneState::GetGameObject(moving), member);
    EXPECT_EQ(SceneState::GetGameObject(stationary), light);
  }
  const int32_t countAfterSetUp = SceneState::movingObjectsCount;
  // Ids from the server lie inside its list of 10, so the counter stays put. Counted ids extend
  // it, to 13 for three members.
  EXPECT_EQ(countAfterSetUp, c.serverIds ? 10 : 10 + members);

  // Showing the members registers nothing a second time.
  for (size_t i = 0; i < container->transform()->childCount(); ++i)
    container->transform()->GetChild(i)->gameObject()->SetActive(true);
  // Gives the newly shown components a frame to run, so that a repeated registration would show up
  // in the ids, the counter or the log.
  Frame();
  for (int i = 0; i < members; ++i)
    EXPECT_EQ(IdOf(container->transform()->GetChild(static_cast<size_t>(i))->gameObject()),
              c.serverIds ? kServerMovingIds[i] : 10 + i);
  EXPECT_EQ(SceneState::movingObjectsCount, countAfterSetUp);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Register"));
  // A clone begins life as "Ball(Clone)". An error with that suffix would mean a member was
  // registered before it got its final name, which is the risk with an active template.
  EXPECT_FALSE(log.Contains(LogLevel::Error, "(Clone)"));
  // The container is listed with its members, so it goes with them.
  EXPECT_EQ(SpawnRoot::allCreatedObjects.size(), static_cast<size_t>(members + 1));
}

// Four cases combine an active or inactive template with counted or server ids. The last two
// repeat the opposite corners with a count of 0.
INSTANTIATE_TEST_SUITE_P(Pools, TemplatePoolTest,
                         testing::Values(PoolCase{"InactiveTemplate", false, false, 3},
                                         PoolCase{"ActiveTemplate", true, false, 3},
                                         PoolCase{"InactiveTemplateServerIds", false, true, 3},
                                         PoolCase{"ActiveTemplateServerIds", true, true, 3},
                                         PoolCase{"CountZero", false, false, 0},
                                         PoolCase{"CountZeroActiveServerIds", true, true, 0}),
                         [](const testing::TestParamInfo<PoolCase>& param) { return std::string(param.param.label); });

TEST_F(TemplateTest, PoolWithoutTemplateReportsTheExceptionAndCreatesNoMember) {
  EventInstantiatePrefabPool pool;
  pool.prefab = "Ghost";
  pool.count = 2;
  // A failure is logged and still reported as done, so the event is not kept for another try.
  EXPECT_TRUE(pool.Execute());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "EventCreatePool Ghost exception: no template named Ghost"));
  GameObject* container = Child(SpawnRoot::root, "Ghosts");
  // The container is made before the template is looked up, so it remains, empty, when the lookup
  // fails.
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->transform()->childCount(), 0u);
}

TEST_F(TemplateTest, InstantiateNamesRegistersAndHidesTheObject) {
  WriteTemplate("Ball", BallTemplate(true));
  SceneState::mapServerIds.emplace();
  (*SceneState::mapServerIds)[NameHash("Ball_4")] = 5;
  (*SceneState::mapServerIds)[NameHash("Ball_4/Light")] = 4096;
  // A moving list of 6 entries has ids 0 to 5, so the ball's id is the last one in it.
  SceneState::movingObjectsCount = 6;

  EventInstantiatePrefab event;
  event.prefab = "Ball";
  event.name = "Ball_4";
  EXPECT_TRUE(event.Execute());

  GameObject* ball = Child(SpawnRoot::root, "Ball_4");
  ASSERT_NE(ball, nullptr);
  // Hidden although the template itself is active, so the state comes from the event and not from
  // the template.
  EXPECT_FALSE(ball->activeSelf());
  EXPECT_EQ(IdOf(ball), 5);
  EXPECT_EQ(IdOf(Child(ball, "Light")), 4096);
  // Only the root of the clone is listed; its Light is not an entry of its own.
  ASSERT_EQ(SpawnRoot::allCreatedObjects.size(), 1u);
  EXPECT_EQ(SpawnRoot::allCreatedObjects[0].get(), ball);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Register"));
}

// Only a server shows created objects itself, and only a client strips their physics.
TEST_F(TemplateTest, ActivationAndPhysicsFollowTheProcessKind) {
  WriteTemplate("Ball", BallTemplate(false));
  struct Case {
    const char* name;
    bool server;
    bool createActivated;
    bool active;
  };
  // Ball_1 asks to be shown, but on a client the request has no effect. Ball_2 and Ball_3 differ
  // only in the request, and on a server it decides.
  const Case cases[] = {
      {"Ball_1", false, true, false},
      {"Ball_2", true, true, true},
      {"Ball_3", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneState::isServer = c.server;
    EventInstantiatePrefab event;
    event.prefab = "Ball";
    event.name = c.name;
    event.create_activated = c.createActivated;
    EXPECT_TRUE(event.Execute());
    GameObject* ball = Child(SpawnRoot::root, c.name);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->activeSelf(), c.active);
    EXPECT_EQ(ball->GetComponent<engine::Rigidbody>() != nullptr, c.server);
    // Ball_1 and Ball_3 are hidden at this point, so registration cannot depend on the object
    // being active.
    EXPECT_NE(IdOf(ball), -1);
  }
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Register"));
}

// A name that keeps the engine's clone suffix cannot match a server path: reported, kept, never registered.
TEST_F(TemplateTest, NameWithCloneSuffixIsReportedAndStaysUnregistered) {
  WriteTemplate("Ball", BallTemplate(false));
  EventInstantiatePrefab event;
  event.prefab = "Ball";
  event.name = "Ball(Clone)";
  EXPECT_TRUE(event.Execute());

  const char* reported = "IEventInstantiateBase: Path cannot contain the string '(Clone)' path=Ball(Clone)";
  // Exactly one report, although the Light below carries the suffix in its path as well.
  EXPECT_EQ(log.Count(LogLevel::Error, reported), 1u);
  GameObject* ball = Child(SpawnRoot::root, "Ball(Clone)");
  ASSERT_NE(ball, nullptr);
  // Showing the object and running a frame gives its components the chance to register themselves;
  // the ids must still be -1 afterwards.
  ball->SetActive(true);
  Frame();
  EXPECT_EQ(IdOf(ball), -1);
  EXPECT_EQ(IdOf(Child(ball, "Light")), -1);
  EXPECT_EQ(SceneState::movingObjectsCount, 0);
  EXPECT_TRUE(SceneState::stationaryObjects.empty());
  // The object is still listed with the created ones, even though it has no id.
  EXPECT_EQ(SpawnRoot::allCreatedObjects.size(), 1u);
}

TEST_F(TemplateTest, CloneLosesItsOwnPhysicsAndGainsTheSyncComponentItLacks) {
  struct Case {
    const char* prefab;
    const char* extra;  // a component beside the physics
    const char* added;  // the sync component the clone gets
  };
  // An Animator beside the physics decides which sync component is added; without one it is the
  // transform kind.
  const Case cases[] = {
      {"Plain", "BoxCollider", "VantrelSyncTransform"},
      {"Dancer", "Animator", "VantrelSyncAnimator"},
  };
  SceneState::logAssetWarnings = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    WriteTemplate(c.prefab, std::string(R"({"name": ")") + c.prefab + R"(", "components": [
        {"type": "CharacterController"}, {"type": "Rigidbody"}, {"type": "HingeJoint"}, {"type": ")" +
                                c.extra +
                                R"("}],
        "children": [{"name": "Arm", "components": [{"type": "Rigidbody"}, {"type": "HingeJoint"}]}]})");
    EventInstantiatePrefab event;
    event.prefab = c.prefab;
    event.name = std::string(c.prefab) + "_1";
    EXPECT_TRUE(event.Execute());

    GameObject* clone = Child(SpawnRoot::root, event.name);
    ASSERT_NE(clone, nullptr);
    // Transform, the other component, the added sync component: positions as the server counts them.
    ASSERT_EQ(clone->componentCount(), 3u);
    // The clone starts with five components: Transform, three physics ones and the extra. Taking
    // away the three and appending the sync component leaves the extra at position 1 and the new
    // one at position 2.
    EXPECT_EQ(clone->componentAt(1)->GetType().name(), c.extra);
    EXPECT_EQ(clone->componentAt(2)->GetType().name(), c.added);
    GameObject* arm = Child(clone, "Arm");
    // Only the clone's own object is stripped, so the arm below it keeps its body and joint.
    EXPECT_NE(arm->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_NE(arm->GetComponent<engine::HingeJoint>(), nullptr);
    // The name in the message still ends in "(Clone)", which shows that the component is added
    // before the object gets the event's name.
    EXPECT_TRUE(log.Contains(
        LogLevel::Info, std::string("Adding ") + c.added + " to prefab " + c.prefab + " as " + c.prefab + "(Clone)"));
    EXPECT_EQ(IdOf(clone), SceneState::GetObjectId(clone));
    EXPECT_NE(IdOf(clone), -1);
  }
}

TEST_F(TemplateTest, TemplateListIsAskedBeforeTheResources) {
  // The two templates share a name and differ only in their child, so the child found on the clone
  // tells which one was used.
  WriteTemplate("Robot", R"({"name": "Robot", "children": [{"name": "FromResource"}]})");
  GameObject* placed = GameObject::Create("Robot");
  GameObject::Create("FromScene")->transform()->SetParent(placed->transform(), false);
  GameObject* holder = GameObject::Create("Templates");
  // The holder is switched off while the manager is added, so that its list is filled before it
  // wakes. Switching it on again then runs it with the placed template in the list.
  holder->SetActive(false);
  holder->AddComponent<GameObjectReferenceManager>()->gameObjects = {placed};
  holder->SetActive(true);
  // Waking the manager hides the templates it lists, so the original is not visible in the scene.
  ASSERT_FALSE(placed->activeSelf());

  EventInstantiatePrefab event;
  event.prefab = "Robot";
  event.name = "Robot_1";
  EXPECT_TRUE(event.Execute());
  GameObject* clone = Child(SpawnRoot::root, "Robot_1");
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(Child(clone, "FromScene"), nullptr);
  EXPECT_EQ(Child(clone, "FromResource"), nullptr);
  // Neither template has a sync component, so an id also proves that one was added to a clone from
  // the list.
  EXPECT_NE(IdOf(clone), -1);
}

// A template name from the server is a resource path that must stay inside the resources root.
TEST_F(TemplateTest, MissingOrOutsideTemplateReportsTheExceptionAndCreatesNothing) {
  const std::string evil = R"({"name": "Evil", "components": [{"type": "VantrelSyncTransform"}]})";
  // The file lies beside res, where "../Evil" and the absolute path would lead, so those two names
  // point at something that exists. Ghost covers a name with no file at all.
  dir.Write("Evil.json", evil);
  const std::string absolute = (dir.path() / "Evil").string();
  for (const std::string& prefab : {std::string("Ghost"), std::string("../Evil"), absolute}) {
    SCOPED_TRACE(prefab);
    EventInstantiatePrefab event;
    event.prefab = prefab;
    event.name = "Thing_1";
    EXPECT_TRUE(event.Execute());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "EventInstantiatePrefab " + prefab +
                                                 " with name Thing_1 exception: no template named " + prefab));
  }
  // Nothing may be left behind after the three failures: no object under the root, no list entry
  // and no id used up.
  EXPECT_EQ(SpawnRoot::root->transform()->childCount(), 0u);
  EXPECT_TRUE(SpawnRoot::allCreatedObjects.empty());
  EXPECT_EQ(SceneState::movingObjectsCount, 0);
}

}  // namespace
