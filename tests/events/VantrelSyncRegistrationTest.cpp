/*
 * Checks when a sync component gets an id from the registry and which one. Receivers take
 * stationary ids counted from 4095; transforms and animators take moving ids counted from 0.
 * Creation runs as soon as a component is added to an active object, or on activation if the
 * object was inactive, so tests that set fields first switch the object off, fill them in and
 * switch it on again. A component that already has an id, or whose path contains "(Clone)", is
 * passed over. The counters and tables are static and shared by all objects, which makes the order
 * of creation matter within a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "events/SyncTypes.h"
#include "events/VantrelSyncAnimator.h"
#include "events/VantrelSyncReceiver.h"
#include "events/VantrelSyncTransform.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/reflection/TypeOf.h"
#include "platform/reflection/TypeRegistry.h"
#include "replication/SceneState.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"

using namespace VantrelSync;

namespace {

using engine::GameObject;
using engine::LogLevel;
using VantrelSync::VantrelSyncAnimator;
using VantrelSync::VantrelSyncReceiver;
using VantrelSync::VantrelSyncTransform;

class VantrelSyncRegistrationTest : public test_support::EngineTest {
 protected:
  // Counting must start afresh for each test, because the expected ids are absolute numbers such
  // as 0 and 4095.
  VantrelSyncRegistrationTest() {
    SceneState::ResetStatics();
    SpawnRoot::ResetStatics();
    registry = std::make_unique<SceneState>(false, 30);
  }
  ~VantrelSyncRegistrationTest() override {
    registry.reset();
    SceneState::ResetStatics();
    SpawnRoot::ResetStatics();
  }

  // The parent is set before the caller adds a sync component, since the path that decides about
  // registration is read at creation and includes the parents' names.
  static GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    return go;
  }

  std::unique_ptr<SceneState> registry;
};

enum class Kind { Receiver, Transform, Animator };

VantrelSyncReceiver* AddSync(GameObject* go, Kind kind) {
  switch (kind) {
    case Kind::Receiver: return go->AddComponent<VantrelSyncReceiver>();
    case Kind::Transform: return go->AddComponent<VantrelSyncTransform>();
    case Kind::Animator: return go->AddComponent<VantrelSyncAnimator>();
  }
  return nullptr;
}

TEST_F(VantrelSyncRegistrationTest, CreationRegistersByKindUnlessCloneOrAlreadyRegistered) {
  GameObject* pool = Make("Pool(Clone)");
  GameObject* spawnRoot = Make("Client(Clone)");
  // The root bears the clone suffix on purpose. An object below it still registers, while one
  // below the pool does not, although both have a parent with the suffix.
  SpawnRoot::root = spawnRoot;

  struct Case {
    const char* name;
    GameObject* parent;
    Kind kind;
    int16_t expected;  // objId after creation
  };
  // Moving ids count up from 0 and stationary ids from 4095, in creation order.
  const Case cases[] = {
      {"Lamp", nullptr, Kind::Receiver, 4095},
      {"Crate", nullptr, Kind::Transform, 0},
      {"Dancer", nullptr, Kind::Animator, 1},
      {"Sign", nullptr, Kind::Receiver, 4096},
      {"Crate(Clone)", nullptr, Kind::Transform, -1},
      {"Lamp(Clone)", nullptr, Kind::Receiver, -1},
      {"Dancer(Clone)", nullptr, Kind::Animator, -1},
      {"Bolt", pool, Kind::Transform, -1},
      // The spawn root's own name is not part of the path.
      {"Spawned", spawnRoot, Kind::Transform, 2},
  };
  // An object passed over uses up no id: Crate takes 0 and Dancer 1, four moving or stationary
  // ones with the suffix in their path get -1, Bolt among them, and Spawned then takes 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = Make(c.name, c.parent);
    VantrelSyncReceiver* sync = AddSync(go, c.kind);
    EXPECT_EQ(sync->objId, c.expected);
    if (c.expected != -1) {
      EXPECT_EQ(SceneState::GetGameObject(c.expected), go);
    }
    EXPECT_EQ(SceneState::GetObjectId(go), c.expected);
  }
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Register"));
}

// The value 12 stays in the component, yet the registry does not know the object, so a lookup by
// object gives -1 and no counter moves.
TEST_F(VantrelSyncRegistrationTest, PresetIdIsKeptWithoutRegistering) {
  for (Kind kind : {Kind::Receiver, Kind::Transform, Kind::Animator}) {
    GameObject* go = Make("Preset");
    go->SetActive(false);
    VantrelSyncReceiver* sync = AddSync(go, kind);
    sync->objId = 12;
    go->SetActive(true);
    EXPECT_EQ(sync->objId, 12);
    EXPECT_EQ(SceneState::GetObjectId(go), -1);
  }
  EXPECT_EQ(SceneState::movingObjectsCount, 0);
  EXPECT_TRUE(SceneState::stationaryObjects.empty());
}

TEST_F(VantrelSyncRegistrationTest, StaticMovingObjectIsReportedAndStillRegistered) {
  GameObject* go = Make("Pillar");
  // Has to be set before the component is added, because the check runs during creation.
  go->isStatic = true;
  auto* sync = go->AddComponent<VantrelSyncTransform>();
  EXPECT_EQ(sync->objId, 0);
  EXPECT_EQ(log.Count(LogLevel::Error, "Pillar"), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "use a VantrelSyncReceiver instead"));

  // A preset id is left alone before the static check.
  GameObject* preset = Make("Column");
  preset->isStatic = true;
  preset->SetActive(false);
  preset->AddComponent<VantrelSyncTransform>()->objId = 3;
  preset->SetActive(true);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Column"));
}

TEST_F(VantrelSyncRegistrationTest, SettingsFeedTheRegistry) {
  GameObject* crate = Make("Crate");
  crate->SetActive(false);
  auto* sync = crate->AddComponent<VantrelSyncTransform>();
  sync->neverCull = true;
  sync->aggressiveCull = true;
  sync->priority = 2.0f;
  crate->SetActive(true);

  GameObject* beacon = Make("Beacon");
  beacon->SetActive(false);
  // Being always nearest shows up as a stored priority of exactly 0. The beacon is created second,
  // so its values are at index 1.
  beacon->AddComponent<VantrelSyncTransform>()->alwaysNearest = true;
  beacon->SetActive(true);

  ASSERT_EQ(sync->objId, 0);
  EXPECT_TRUE(SceneState::movingObjectsNeverCull[0]);
  EXPECT_TRUE(SceneState::movingObjectsAgressiveCull[0]);
  // Radius 1 without meshes: 1 / (1² × 2²).
  EXPECT_FLOAT_EQ(SceneState::movingObjectsOOPrioritySq[0], 0.25f);
  EXPECT_FALSE(SceneState::movingObjectsNeverCull[1]);
  EXPECT_FLOAT_EQ(SceneState::movingObjectsOOPrioritySq[1], 0.0f);
}

// A created object's set-up renames the clone, resets its ids and runs the creation-time operation again.
TEST_F(VantrelSyncRegistrationTest, CloneRegistersWhenCreationRunsAgainAfterRenaming) {
  GameObject* original = Make("Robot");
  original->AddComponent<VantrelSyncAnimator>();
  GameObject* sign = Make("Sign", original);
  sign->AddComponent<VantrelSyncReceiver>();
  ASSERT_EQ(original->GetComponent<VantrelSyncAnimator>()->objId, 0);

  GameObject* clone = engine::Instantiate(original);
  ASSERT_EQ(clone->name(), "Robot(Clone)");
  GameObject* cloneSign = clone->transform()->GetChild(0)->gameObject();
  // The id is a content field: the clone starts with its original's.
  EXPECT_EQ(clone->GetComponent<VantrelSyncAnimator>()->objId, 0);
  // The copied number alone is no registration: id 0 still belongs to the original, and the
  // registry has no entry for the clone.
  EXPECT_EQ(SceneState::GetObjectId(clone), -1);

  // Renaming comes before creation is run again, as the old name would keep the clone and the sign
  // below it from registering.
  clone->SetName("Robot_7");
  // The search by base type returns the root's animator component as well as the sign's receiver.
  // Each id goes back to -1 first, or the copied one would count as already set. The originals
  // hold 0 and 4095, so the clones get 1 and 4096.
  for (VantrelSyncReceiver* receiver : clone->GetComponentsInChildren<VantrelSyncReceiver>()) {
    receiver->objId = -1;
    receiver->Awake();
  }
  EXPECT_EQ(clone->GetComponent<VantrelSyncAnimator>()->objId, 1);
  EXPECT_EQ(cloneSign->GetComponent<VantrelSyncReceiver>()->objId, 4096);
  EXPECT_EQ(SceneState::GetGameObject(1), clone);
  EXPECT_EQ(SceneState::GetGameObject(4096), cloneSign);
}

TEST_F(VantrelSyncRegistrationTest, ContentAddsComponentsByNameAndSetsTheirFields) {
  // Needed here because the fixture does not register the types, and content finds a component by
  // its name.
  RegisterSyncTypes();
  for (const char* name : {"VantrelSyncReceiver", "VantrelSyncTransform", "VantrelSyncAnimator", "VantrelSyncAvatar",
                           "ReplayAwareMonoBehaviour"}) {
    SCOPED_TRACE(name);
    const engine::TypeInfo* type = engine::TypeRegistry::Find(name);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->canCreate());
  }

  GameObject* go = Make("Crate");
  go->SetActive(false);
  // Added through its type description, the way content does it, so the result is a plain
  // Component. The object is inactive, which leaves time to set the fields before creation hands
  // them to the registry.
  engine::Component* component = go->AddComponent(*engine::TypeRegistry::Find("VantrelSyncAnimator"));
  ASSERT_NE(dynamic_cast<VantrelSyncAnimator*>(component), nullptr);
  const engine::TypeInfo& type = component->GetType();
  for (const char* field : {"objId", "neverCull", "aggressiveCull", "alwaysNearest", "priority", "animator",
                            "currentAnimation", "isAnimatorEnabled"}) {
    SCOPED_TRACE(field);
    const engine::PropertyInfo* property = type.GetProperty(field);
    ASSERT_NE(property, nullptr);
    EXPECT_TRUE(property->canWrite());
  }
  type.GetProperty("neverCull")->SetValue(component, engine::ToValue(true));
  type.GetProperty("priority")->SetValue(component, engine::ToValue(0.5f));
  go->SetActive(true);

  auto* sync = static_cast<VantrelSyncAnimator*>(component);
  ASSERT_EQ(sync->objId, 0);
  EXPECT_TRUE(SceneState::movingObjectsNeverCull[0]);
  // With radius 1 and priority 0.5 this is 1 / (1² × 0.5²) = 4, which proves that the value set by
  // name was the one used.
  EXPECT_FLOAT_EQ(SceneState::movingObjectsOOPrioritySq[0], 4.0f);
}

}  // namespace
