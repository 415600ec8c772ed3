/*
 * Checks the static registry that gives scene objects their 16-bit ids and finds them again.
 * Moving objects take 0 to 4094 and stationary ones 4095 to 8190; the ids are handed out in order,
 * or looked up by name-path hash once the server's lists are installed. Registration also stores a
 * radius, a scale flag and the culling and priority settings read from the sync component. The
 * first SceneState built owns the statics and clears them in OnDestroy, so most tests create one
 * before registering, and the fixture resets the statics around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "events/VantrelSyncTransform.h"
#include "platform/components/MeshFilter.h"
#include "platform/components/SkinnedMeshRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"

using namespace VantrelSync;

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Vector3;

// Stand-ins with the content fields the registry reads from the sync components, under their type names.
class VantrelSyncTransform : public engine::MonoBehaviour {
  VANTREL_TYPE(VantrelSyncTransform, engine::MonoBehaviour)

 public:
  int16_t objId = -1;
  bool neverCull = false;
  bool aggressiveCull = false;
  bool alwaysNearest = false;
  float priority = 1.0f;
};

// Adds no fields, so its settings can be found solely through the base type. It covers objects
// whose sync component is a derived class.
class VantrelSyncAnimator : public VantrelSyncTransform {
  VANTREL_TYPE(VantrelSyncAnimator, VantrelSyncTransform)
};

VANTREL_REFLECT(VantrelSyncTransform) {
  // The string is the name under which the registry looks the field up, so it must match the real
  // component's field.
  type.Field("objId", &VantrelSyncTransform::objId);
  type.Field("neverCull", &VantrelSyncTransform::neverCull);
  type.Field("aggressiveCull", &VantrelSyncTransform::aggressiveCull);
  type.Field("alwaysNearest", &VantrelSyncTransform::alwaysNearest);
  type.Field("priority", &VantrelSyncTransform::priority);
}
VANTREL_REFLECT(VantrelSyncAnimator) {}

class SceneStateTest : public test_support::EngineTest {
 protected:
  SceneStateTest() {
    // Runs before and after a test, because the registry outlives the SceneState objects that the
    // tests create as locals.
    SceneState::ResetStatics();
    SpawnRoot::ResetStatics();
    SceneState::isServer = false;
  }
  ~SceneStateTest() override {
    SceneState::ResetStatics();
    SpawnRoot::ResetStatics();
  }

  // Creates an object that has no sync component, which is enough for stationary objects and for
  // tests of names.
  static GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  static GameObject* MakeSynced(const std::string& name, GameObject* parent = nullptr) {
    GameObject* go = Make(name, parent);
    go->AddComponent<VantrelSyncTransform>();
    return go;
  }
  // The server's lists as the handshake leaves them: the moving count, a placeholder per stationary entry.
  static void InstallServerLists(int32_t movingCount, size_t stationaryCount,
                                 std::unordered_map<int32_t, int16_t> ids) {
    // Maps name-path hashes to ids. Its mere presence switches registration from counting to
    // lookup.
    SceneState::mapServerIds = std::move(ids);
    SceneState::movingObjectsCount = movingCount;
    SceneState::stationaryObjects.assign(stationaryCount, nullptr);
  }
};

// Registering the two kinds in turn shows that they count separately: 0 and 1 for moving, 4095 and
// 4096 for stationary.
TEST_F(SceneStateTest, IdsWithoutServerListsAreHandedOutInOrder) {
  SceneState registry(false, 30);
  GameObject* a = MakeSynced("A");
  GameObject* b = MakeSynced("B");
  GameObject* s0 = Make("S0");
  GameObject* s1 = Make("S1");

  EXPECT_EQ(SceneState::RegisterMovingObject(a), 0);
  EXPECT_EQ(SceneState::RegisterStationaryObject(s0), 4095);
  EXPECT_EQ(SceneState::RegisterMovingObject(b), 1);
  EXPECT_EQ(SceneState::RegisterStationaryObject(s1), 4096);
  EXPECT_EQ(SceneState::movingObjectsCount, 2);

  struct Case {
    int16_t id;
    GameObject* object;
  };
  const Case cases[] = {
      {0, a},          {1, b},
      {4095, s0},      {4096, s1},
      {2, nullptr},                                                  // past the moving objects in use
      {4094, nullptr},                                               // the last moving id, with fewer than 4095 in use
      {4097, nullptr},                                               // past the stationary list
      {-1, nullptr},   {static_cast<int16_t>(0x8000 | 1), nullptr},  // bit 15 set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Ids come from packets, so a value outside the tables has to give null and not index past
    // them.
    EXPECT_EQ(SceneState::GetGameObject(c.id), c.object);
    if (c.object) {
      EXPECT_EQ(SceneState::GetObjectId(c.object), c.id);
    }
  }
  EXPECT_EQ(SceneState::GetObjectId(Make("Stranger")), -1);
  EXPECT_EQ(SceneState::GetObjectId(nullptr), -1);
  // Registration also writes the id into the sync component.
  EXPECT_EQ(a->GetComponent<VantrelSyncTransform>()->objId, 0);
}

// There is room for 4095 moving ids, 0 to 4094, and 4096 stationary ids, 4095 to 8190, which makes
// the 8191 in the second error. The moving range must stop there because 4095 already means the
// first stationary object.
TEST_F(SceneStateTest, CapacityOfMovingAndStationaryIds) {
  SceneState registry(false, 30);
  // These objects have no sync component; that is logged, but they still get their ids.
  for (int i = 0; i < 4095; ++i) ASSERT_EQ(SceneState::RegisterMovingObject(Make("M" + std::to_string(i))), i);
  EXPECT_EQ(SceneState::RegisterMovingObject(Make("Extra")), -1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "RegisterMovingObject: Extra Error capacity exceeded: 4095"));
  // The last moving id resolves once the range is full.
  EXPECT_NE(SceneState::GetGameObject(4094), nullptr);

  for (int i = 0; i < 4096; ++i)
    ASSERT_EQ(SceneState::RegisterStationaryObject(Make("S" + std::to_string(i))), 4095 + i);
  EXPECT_EQ(SceneState::RegisterStationaryObject(Make("ExtraS")), -1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "RegisterStationaryObject: ExtraS Error capacity exceeded: 8191"));
}

// An object has one id for both kinds. A second registration returns -1, whichever function is
// called, and names the id already held.
TEST_F(SceneStateTest, SecondRegistrationOfAnObjectFails) {
  SceneState registry(false, 30);
  GameObject* moving = MakeSynced("Mover");
  GameObject* still = Make("Still");
  ASSERT_EQ(SceneState::RegisterMovingObject(moving), 0);
  ASSERT_EQ(SceneState::RegisterStationaryObject(still), 4095);

  struct Case {
    bool asMoving;
    GameObject* object;
    const char* error;
  };
  const Case cases[] = {
      {true, moving, "RegisterMovingObject: ERROR Mover is already registered as 0"},
      {false, moving, "RegisterStationaryObject: ERROR Mover is already registered as 0"},
      {true, still, "RegisterMovingObject: ERROR Still is already registered as 4095"},
      {false, still, "RegisterStationaryObject: ERROR Still is already registered as 4095"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Cleared so that the count of one below covers just this call.
    log.Clear();
    const int16_t id =
        c.asMoving ? SceneState::RegisterMovingObject(c.object) : SceneState::RegisterStationaryObject(c.object);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1u);
  }
  // The refused calls must not use up an id or a slot.
  EXPECT_EQ(SceneState::movingObjectsCount, 1);
  EXPECT_EQ(SceneState::stationaryObjects.size(), 1u);
}

// Clients find their ids by the hash of the name path, so on the server two objects with one path
// could not be told apart. The check spans both kinds, as the moving Pillar at the end shows.
TEST_F(SceneStateTest, ServerRefusesTwoObjectsWithTheSamePath) {
  SceneState registry(true, 30);
  ASSERT_EQ(SceneState::RegisterMovingObject(MakeSynced("Twin")), 0);
  ASSERT_EQ(SceneState::RegisterStationaryObject(Make("Pillar")), 4095);
  EXPECT_EQ(SceneState::movingObjectNameHashes[0], NameHash("Twin"));
  // Stationary tables are indexed by id - 4095, so the first object sits in slot 0.
  EXPECT_EQ(SceneState::stationaryObjectNameHashes[0], NameHash("Pillar"));

  EXPECT_EQ(SceneState::RegisterMovingObject(MakeSynced("Twin")), -1);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "RegisterMovingObject: ERROR object name in not unique! Twin is already registered as 0"));
  EXPECT_EQ(SceneState::RegisterStationaryObject(Make("Pillar")), -1);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error,
                   "RegisterStationaryObject: ERROR object name in not unique! Pillar is already registered as 4095"));
  EXPECT_EQ(SceneState::RegisterMovingObject(Make("Pillar")), -1);
  EXPECT_TRUE(log.Contains(
      LogLevel::Error, "RegisterMovingObject: ERROR object name in not unique! Pillar is already registered as 4095"));
}

TEST_F(SceneStateTest, ServerListsGiveTheServersIds) {
  SceneState registry(false, 30);
  GameObject* rooms = Make("Rooms");
  // Ten moving ids, 0 to 9, and three stationary slots for 4095 to 4097. Odd and Wrong carry ids
  // of the other kind on purpose.
  InstallServerLists(10, 3,
                     {{NameHash("Rooms/Lift"), 7},
                      {NameHash("Rooms/Lamp"), 4097},
                      {NameHash("Rooms/Odd"), 4096},
                      {NameHash("Rooms/Wrong"), 3}});
  GameObject* lift = MakeSynced("Lift", rooms);
  GameObject* lamp = Make("Lamp", rooms);

  // The id comes from the hash of Rooms/Lift, not from the order of registration, which would have
  // given 0.
  EXPECT_EQ(SceneState::RegisterMovingObject(lift), 7);
  EXPECT_EQ(SceneState::RegisterStationaryObject(lamp), 4097);
  EXPECT_EQ(SceneState::movingObjectsCount, 10);  // set from the server's list, not counted here
  EXPECT_EQ(SceneState::GetGameObject(7), lift);
  EXPECT_EQ(SceneState::GetGameObject(4097), lamp);
  EXPECT_EQ(SceneState::GetGameObject(4095), nullptr);  // a placeholder not yet registered
  EXPECT_EQ(SceneState::stationaryObjects.size(), 3u);

  struct Case {
    bool asMoving;
    const char* name;
    std::string error;
  };
  const Case cases[] = {
      {true, "Ghost",
       "RegisterMovingObject: ERROR Remapping idx not found for Rooms/Ghost with hash " +
           std::to_string(NameHash("Rooms/Ghost"))},
      {false, "Ghost",
       "RegisterStationaryObject: ERROR Remapping idx not found for Rooms/Ghost with hash " +
           std::to_string(NameHash("Rooms/Ghost"))},
      // An id of the other kind would index past the tables.
      {true, "Odd", "RegisterMovingObject: ERROR Rooms/Odd is not a moving object on the server, its id is 4096"},
      {false, "Wrong",
       "RegisterStationaryObject: ERROR Rooms/Wrong is not a stationary object on the server, its id is 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    log.Clear();
    // A new object for each case, so that an error comes from the lists and not from an earlier
    // registration.
    GameObject* go = MakeSynced(c.name, rooms);
    EXPECT_EQ(c.asMoving ? SceneState::RegisterMovingObject(go) : SceneState::RegisterStationaryObject(go), -1);
    EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1u);
    // A failed lookup leaves the object without an id.
    EXPECT_EQ(SceneState::GetObjectId(go), -1);
  }

  // Ignoring the lists hands out the next ids as without them.
  EXPECT_EQ(SceneState::RegisterMovingObject(MakeSynced("Local"), true), 10);
  EXPECT_EQ(SceneState::movingObjectsCount, 11);
  EXPECT_EQ(SceneState::RegisterStationaryObject(Make("LocalS"), true), 4098);
}

// The count is already 4095 when the object arrives, because the server's list sets it. The
// capacity check must therefore apply to new ids and not to those found in the list.
TEST_F(SceneStateTest, FullServerMovingListStillRegisters) {
  SceneState registry(false, 30);
  InstallServerLists(4095, 0, {{NameHash("Last"), 4094}});
  GameObject* last = MakeSynced("Last");
  EXPECT_EQ(SceneState::RegisterMovingObject(last), 4094);
  EXPECT_EQ(SceneState::GetGameObject(4094), last);
}

// The path joins the names from the top parent down. The spawn root is left out for objects below
// it, so a spawned object has the same path whatever the root is called; asked for itself, the
// root gives its own name.
TEST_F(SceneStateTest, NamePathStopsBelowTheSpawnRoot) {
  GameObject* spawnRoot = Make("ClientCore");
  SpawnRoot::root = spawnRoot;
  GameObject* pool = Make("Balls", spawnRoot);
  GameObject* world = Make("World");
  GameObject* room = Make("Room", world);

  struct Case {
    const GameObject* object;
    const char* path;
  };
  const Case cases[] = {
      {Make("Solo"), "Solo"},
      {Make("Ball", spawnRoot), "Ball"},
      {Make("Ball_0", pool), "Balls/Ball_0"},
      {Make("Door", room), "World/Room/Door"},
      {spawnRoot, "ClientCore"},
      {nullptr, "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(SceneState::GetFullNamePath(c.object), c.path);
}

// The first registration remembers an object's path and scale, and both survive OnDestroy. A later
// session can then match the server's hash and start from the original scale, even if the previous
// session changed them.
TEST_F(SceneStateTest, RegistrationKeepsTheFirstPathAndScale) {
  GameObject* shelf = Make("Shelf");
  GameObject* big = MakeSynced("Big", shelf);
  big->transform()->SetLocalScale({2, 2, 2});
  // Without this flag the scale message checked below is not expected in the log.
  SceneState::logAssetWarnings = true;
  {
    // Scoped so that this registry has given up ownership before the next one is built.
    SceneState registry(false, 30);
    ASSERT_EQ(SceneState::RegisterMovingObject(big), 0);
    EXPECT_FALSE(SceneState::movingObjects[0].allowScale);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Won't be able to scale: Big localScale=(2.00, 2.00, 2.00)"));
    registry.OnDestroy();
  }
  // The server scaled it and renamed its parent before the reconnect.
  big->transform()->SetLocalScale({5, 5, 5});
  shelf->SetName("Renamed");
  SceneState registry(false, 30);
  // The hash is of the old path. The object is now under Renamed, so the lookup works only with
  // the remembered path.
  InstallServerLists(1, 0, {{NameHash("Shelf/Big"), 0}});
  ASSERT_EQ(SceneState::RegisterMovingObject(big), 0);
  // The scale goes back from 5 to the 2 seen first. Since that is not 1, scaling stays disallowed.
  EXPECT_EQ(big->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_FALSE(SceneState::movingObjects[0].allowScale);

  GameObject* plain = MakeSynced("Plain");
  plain->transform()->SetLocalScale({1, 1, 1.000001f});  // within the engine's vector equality
  EXPECT_EQ(SceneState::RegisterMovingObject(plain, true), 1);
  EXPECT_TRUE(SceneState::movingObjects[1].allowScale);
}

TEST_F(SceneStateTest, RadiusFromMeshesElseRenderersElseOne) {
  auto withMesh = [](GameObject* go, Vector3 center, Vector3 size) {
    auto mesh = engine::Mesh::Create("m");
    mesh->SetBounds(engine::Bounds(center, size));
    // The filter is given a raw pointer, so the caller keeps the returned shared pointer in
    // `meshes` until the radii have been computed.
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh.get());
    return mesh;
  };
  std::vector<std::shared_ptr<engine::Mesh>> meshes;

  GameObject* bare = Make("Bare");
  GameObject* tiny = Make("Tiny");
  meshes.push_back(withMesh(tiny, {0, 0, 0}, {0.1f, 0.1f, 0.1f}));
  // Only the face centres' edge midpoints count, not the corners: sqrt(2² + 1² + 0) and sqrt(0 + 1² + 3²).
  GameObject* box = Make("Box");
  // Moved off the origin to show that distances are taken from the object and not from the world
  // origin.
  box->transform()->SetPosition({10, 0, 0});
  meshes.push_back(withMesh(box, {0, 0, 0}, {4, 2, 6}));
  // A child's mesh, placed and scaled by the child's transform.
  GameObject* parent = Make("Parent");
  meshes.push_back(withMesh(parent, {0, 0, 0}, {4, 2, 6}));
  GameObject* arm = Make("Arm", parent);
  arm->transform()->SetLocalPosition({0, 0, 4});
  arm->transform()->SetLocalScale({2, 2, 2});
  meshes.push_back(withMesh(arm, {0, 0, 0}, {1, 1, 1}));
  arm->SetActive(false);  // switched off parts still count
  // Renderers only: the largest of the corner distances and the box sizes.
  GameObject* wide = Make("Wide");
  // Half sizes 2, 1, 3 put a corner at sqrt(14), about 3.74, so the box size 6 wins.
  wide->AddComponent<engine::SkinnedMeshRenderer>()->SetLocalBounds(engine::Bounds({0, 0, 0}, {4, 2, 6}));
  GameObject* offset = Make("Offset");
  // Off-centre bounds: the far corner (5.5, 0.5, 0.5) is about 5.55 away, more than the box size
  // 1.
  offset->AddComponent<engine::SkinnedMeshRenderer>()->SetLocalBounds(engine::Bounds({5, 0, 0}, {1, 1, 1}));
  GameObject* pair = Make("Pair");
  pair->AddComponent<engine::SkinnedMeshRenderer>()->SetLocalBounds(engine::Bounds({0, 0, 0}, {1, 1, 1}));
  Make("Far", pair)->AddComponent<engine::SkinnedMeshRenderer>()->SetLocalBounds(engine::Bounds({3, 0, 0}, {1, 1, 1}));

  struct Case {
    GameObject* object;
    float radius;
  };
  const Case cases[] = {
      {bare, 1.0f},
      {tiny, 1.0f},
      {box, std::sqrt(10.0f)},
      {parent, std::sqrt(26.0f)},  // the arm's (0, 0.5, 0.5) lands at (0, 1, 5)
      {wide, 6.0f},
      {offset, std::sqrt(5.5f * 5.5f + 0.25f + 0.25f)},
      {pair, 4.0f},  // the grown box spans x -0.5 .. 3.5: size 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object->name());
    // ObjectInfo measures in its constructor, so no registry is needed here.
    EXPECT_NEAR(ObjectInfo(c.object).radius, c.radius, 1e-5f);
  }
}

// None of these objects has a mesh or renderer, so the radius is 1 and the stored value comes to 1
// / priority²: priority 2 gives 0.25. The alwaysNearest flag makes it 0, which puts the object
// ahead of any positive value when distances are scaled by it.
TEST_F(SceneStateTest, SyncTransformSettingsFeedCullingAndPriority) {
  SceneState registry(false, 30);
  GameObject* rooms = Make("Interactives");
  GameObject* gameRooms = Make("GameRooms", rooms);
  GameObject* plain = Make("Crate");
  GameObject* near = Make("Beacon");
  GameObject* table = Make("Table", gameRooms);
  GameObject* door = Make("Door_1", gameRooms);
  GameObject* animated = Make("Dancer");
  GameObject* unsynced = Make("Loose");

  auto* crate = plain->AddComponent<VantrelSyncTransform>();
  crate->neverCull = true;
  crate->priority = 2.0f;
  near->AddComponent<VantrelSyncTransform>()->alwaysNearest = true;
  // No flag is set, yet the table is culled aggressively because of its place under
  // Interactives/GameRooms. Door_1 has the same parent and is left out.
  table->AddComponent<VantrelSyncTransform>();
  door->AddComponent<VantrelSyncTransform>();
  auto* dancer = animated->AddComponent<VantrelSyncAnimator>();
  dancer->aggressiveCull = true;
  SceneState::logAssetWarnings = true;

  struct Case {
    GameObject* object;
    bool neverCull;
    bool aggressiveCull;
    float ooPrioritySq;
  };
  const Case cases[] = {
      {plain, true, false, 0.25f},  // radius 1, priority 2
      {near, false, false, 0.0f},  {table, false, true, 1.0f},
      {door, false, false, 1.0f},  {animated, false, true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object->name());
    const int16_t id = SceneState::RegisterMovingObject(c.object);
    ASSERT_GE(id, 0);
    const auto slot = static_cast<size_t>(id);
    EXPECT_EQ(c.object->GetComponent<VantrelSyncTransform>()->objId, id);
    EXPECT_EQ(SceneState::movingObjectsNeverCull[slot], c.neverCull);
    EXPECT_EQ(SceneState::movingObjectsAgressiveCull[slot], c.aggressiveCull);
    EXPECT_FLOAT_EQ(SceneState::movingObjectsOOPrioritySq[slot], c.ooPrioritySq);
  }
  EXPECT_EQ(log.Count(LogLevel::Info, "Setting movingObjectsAgressiveCull on Interactives/GameRooms/Table"), 1u);

  // Without the component the object keeps its id.
  EXPECT_EQ(SceneState::RegisterMovingObject(unsynced), 5);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "RegisterMovingObject: Loose does not have a VantrelSyncTransform"));
  EXPECT_EQ(SceneState::GetGameObject(5), unsynced);
}

// The registry reads the sync components by name; the real ones must answer to those names.
TEST_F(SceneStateTest, RealSyncTransformRegistersThroughItsCreation) {
  SceneState registry(false, 30);
  GameObject* go = Make("Crane");
  // Inactive while the component is added, so that its start-up waits. The fields set below are
  // then in place when activation registers the object; otherwise the defaults would be read.
  go->SetActive(false);
  auto* sync = go->AddComponent<VantrelSync::VantrelSyncTransform>();
  sync->neverCull = true;
  sync->priority = 0.5f;
  go->SetActive(true);

  EXPECT_EQ(sync->objId, 0);
  EXPECT_EQ(SceneState::GetGameObject(0), go);
  EXPECT_TRUE(SceneState::movingObjectsNeverCull[0]);
  // 1 / 0.5² with radius 1.
  EXPECT_FLOAT_EQ(SceneState::movingObjectsOOPrioritySq[0], 4.0f);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "does not have a VantrelSyncTransform"));
}

TEST_F(SceneStateTest, OwnerLifecycleAndFrameCount) {
  EXPECT_EQ(SceneState::GetFrameCount(), 0);
  // Fails for want of tables, but the path is remembered all the same, which the count of three at
  // the end relies on.
  EXPECT_EQ(SceneState::RegisterMovingObject(MakeSynced("Early")), -1);  // no tables yet
  EXPECT_TRUE(log.Contains(LogLevel::Error, "RegisterMovingObject: ERROR Early registered before the registry exists"));

  SceneState owner(false, 20);
  // The second registry leaves the statics alone: isServer stays false and the frame time stays 1
  // / 20, not 1 / 60.
  SceneState clone(true, 60);
  EXPECT_EQ(SceneState::instance, &owner);
  EXPECT_FALSE(SceneState::isServer);
  EXPECT_FLOAT_EQ(SceneState::interframeTime, 0.05f);

  std::vector<std::string> resets;
  // Added in a different order from the one expected below. The hooks run by their FrameCountReset
  // kind, not by the order of adding. They write to the local vector, which must outlive any call
  // to them.
  SceneState::AddFrameCountResetHook(SceneState::FrameCountReset::EnableStates, [&] { resets.push_back("enable"); });
  SceneState::AddFrameCountResetHook(SceneState::FrameCountReset::Ragdolls, [&] { resets.push_back("ragdoll"); });
  SceneState::AddFrameCountResetHook(SceneState::FrameCountReset::PropertyValues,
                                     [&] { resets.push_back("property"); });
  owner.frameCount = 1234;
  clone.frameCount = 99;
  // The static count reads the owner; the clone's 99 is ignored.
  EXPECT_EQ(SceneState::GetFrameCount(), 1234);
  SceneState::ResetFrameCount();
  EXPECT_EQ(SceneState::GetFrameCount(), 0);
  EXPECT_EQ(resets, (std::vector<std::string>{"ragdoll", "property", "enable"}));

  GameObject* spawned = Make("Spawned");
  // The reference compares equal to null once the object is destroyed, where a plain pointer would
  // dangle.
  engine::Ref<GameObject> spawnedRef = spawned;
  SpawnRoot::allCreatedObjects.emplace_back(spawned);
  ASSERT_EQ(SceneState::RegisterMovingObject(MakeSynced("Kept")), 0);
  SceneState::RegisterStationaryObject(Make("Wall"));
  SceneState::mapServerIds.emplace();
  SceneState::loadedScene = true;

  clone.OnDestroy();  // not the owner: nothing happens
  EXPECT_EQ(SceneState::movingObjectsCount, 1);
  EXPECT_FALSE(log.Contains("Destroying SceneState statics"));

  owner.OnDestroy();
  // Lets a frame pass so that the destruction of spawned objects is finished before the reference
  // is checked.
  Frame();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Destroying SceneState statics"));
  EXPECT_EQ(SceneState::instance, nullptr);
  EXPECT_EQ(SceneState::movingObjectsCount, 0);
  EXPECT_TRUE(SceneState::movingObjects.empty());
  EXPECT_TRUE(SceneState::stationaryObjects.empty());
  EXPECT_FALSE(SceneState::mapServerIds);
  EXPECT_FALSE(SceneState::loadedScene);
  EXPECT_EQ(spawnedRef, nullptr);
  EXPECT_TRUE(SpawnRoot::allCreatedObjects.empty());
  // The remembered paths are kept on purpose, as a reconnect needs them. Spawned was not
  // registered, so it has no entry.
  EXPECT_EQ(SceneState::originalNamePath.size(), 3u);  // Early, Kept, Wall
  EXPECT_EQ(SceneState::GetFrameCount(), 0);
  // Lookups still work without an owner and find nothing.
  EXPECT_EQ(SceneState::GetGameObject(0), nullptr);
}

}  // namespace
