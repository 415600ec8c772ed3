/*
 * Tests how a room measures itself from its meshes, which points it contains, and which other
 * rooms it touches or links to. A room is built inactive, given its meshes and fields, and
 * measured when it is activated; links to touching rooms follow at its start, in the next frame.
 * Parent objects are made from paths, so that rooms can share ancestors, and from these the
 * culling roots and parents are derived. Rooms register in static lists, which is why the fixture
 * resets them before and after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "events/AudioReferenceManager.h"
#include "events/GameObjectReferenceManager.h"
#include "events/MaterialReferenceManager.h"
#include "events/SyncTypes.h"
#include "events/VantrelSyncRoom.h"
#include "platform/components/ComponentTypes.h"
#include "platform/components/MeshFilter.h"
#include "platform/components/MeshRenderer.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "replication/SceneState.h"
#include "support/EngineFixture.h"

namespace {

using engine::Bounds;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using VantrelSync::VantrelSyncRoom;

// One mesh object of a room: its position below the room and its mesh's local box (centred).
struct Part {
  Vector3 position;
  Vector3 size;
};

// Builds rooms at paths of plain objects and compares their boxes and links. Room returns a room
// that is measured but not yet started; a test that looks at links between touching rooms has to
// run a frame first.
class RoomTest : public test_support::EngineTest {
 protected:
  RoomTest() {
    VantrelSyncRoom::ResetStatics();
    SceneState::ResetStatics();
  }
  ~RoomTest() override {
    VantrelSyncRoom::ResetStatics();
    SceneState::ResetStatics();
  }

  // The object at a "/" path of plain objects, made on first use.
  Transform* At(const std::string& path) {
    // An empty path means no parent, which leaves the room at the top level, and it also ends the
    // lookup before any object is made.
    if (path.empty()) return nullptr;
    if (auto found = objects.find(path); found != objects.end()) return found->second;
    const size_t slash = path.rfind('/');
    GameObject* go = GameObject::Create(slash == std::string::npos ? path : path.substr(slash + 1));
    // Recursion creates the missing ancestors first: "A/B/C" asks for "A/B", which asks for "A".
    // Each is stored under its full path, so rooms given the same path get the same parent.
    if (slash != std::string::npos) go->transform()->SetParent(At(path.substr(0, slash)), false);
    return objects[path] = go->transform();
  }

  static GameObject* MeshObject(const std::string& name, Transform* parent, const Part& part) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(part.position);
    // The box is centred on the mesh object, so a part's position is also the centre of its mesh.
    go->AddComponent<engine::MeshFilter>()->sharedMesh()->SetBounds(Bounds(Vector3::zero(), part.size));
    return go;
  }

  // A room under `parentPath` at `position` with one child mesh object per part, measured once `setup`
  // has set its content fields (creation runs when the object becomes active).
  VantrelSyncRoom* Room(const std::string& parentPath, const std::string& name, const Vector3& position,
                        const std::vector<Part>& parts, bool useChildrenBounds = false,
                        const std::function<void(VantrelSyncRoom&)>& setup = {}) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);
    go->transform()->SetParent(At(parentPath), false);
    go->transform()->SetLocalPosition(position);
    for (size_t i = 0; i < parts.size(); ++i) MeshObject("Part" + std::to_string(i), go->transform(), parts[i]);
    auto* room = go->AddComponent<VantrelSyncRoom>();
    room->useChildrenBounds = useChildrenBounds;
    // Runs last before activation, so it can set fields and add objects that the measurement has
    // to see.
    if (setup) setup(*room);
    go->SetActive(true);
    return room;
  }

  static void ExpectBox(const Bounds& box, const Vector3& center, const Vector3& size) {
    constexpr float Tolerance = 1e-4f;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(box.center[axis], center[axis], Tolerance) << "centre axis " << axis;
      EXPECT_NEAR(box.size()[axis], size[axis], Tolerance) << "size axis " << axis;
    }
  }

  static std::vector<const Cell*> Neighbours(const VantrelSyncRoom& room) {
    std::vector<const Cell*> cells;
    // A link whose room is gone gives null here. The pointers serve only for comparison and keep
    // the order of the list.
    for (const auto& n : room.cell->neighbours) cells.push_back(n.lock().get());
    return cells;
  }

  // Plain pointers that own nothing; an entry does not notice when its object is destroyed.
  std::map<std::string, Transform*> objects;
};

const Vector3 Unit(1, 1, 1);

TEST_F(RoomTest, BoundsSpanTheSideEdgeMidPointsOfEveryUsableMeshPlusHalfAUnit) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> build;  // adds the meshes to the (inactive) room object
    Vector3 center;
    Vector3 size;
  };
  // The expected sizes follow from the rule in the test's name: the unit cube reaches 0.5 each
  // way, and half a unit more on every side gives 2.
  const Case cases[] = {
      {"unit cube at the origin",
       [](GameObject& room) {
         MeshObject("Cube", room.transform(), {{}, Unit});
       },
       {0, 0, 0},
       {2, 2, 2}},
      // Corners would reach 0.707 out; the mid-points of the side edges only 0.354.
      {"cube turned 45 degrees about the vertical",
       [](GameObject& room) {
         // Sideways the room reaches 0.354 + 0.5 each way, 1.707 across, while the height is
         // unaffected by the turn and stays 2.
         MeshObject("Cube", room.transform(), {{}, Unit})
             ->transform()
             ->SetLocalRotation(engine::Quaternion::Euler(0, 45, 0));
       },
       {0, 0, 0},
       {1.70711f, 2, 1.70711f}},
      {"off-centre, scaled mesh on the room object itself",
       [](GameObject& room) {
         room.transform()->SetLocalPosition({10, 0, 0});
         room.transform()->SetLocalScale({2, 1, 1});
         // The scale doubles the width of 2 to 4, and the margin adds 1 on each axis, so (4, 4, 6)
         // becomes (5, 5, 7). The mesh's own centre lifts the box to a height of 1.
         room.AddComponent<engine::MeshFilter>()->sharedMesh()->SetBounds(Bounds({0, 1, 0}, {2, 4, 6}));
       },
       {10, 1, 0},
       {5, 5, 7}},
      {"union of two meshes",
       [](GameObject& room) {
         // The meshes span -5.5 to 5.5, and the margin is added once around the union, which gives
         // 12.
         MeshObject("West", room.transform(), {{-5, 0, 0}, Unit});
         MeshObject("East", room.transform(), {{5, 0, 0}, Unit});
       },
       {0, 0, 0},
       {12, 2, 2}},
      {"a mesh below an inactive child does not count",
       [](GameObject& room) {
         MeshObject("Kept", room.transform(), {{4, 0, 0}, Unit});
         // If it counted, the box would reach west to -21 instead of starting at 3.
         MeshObject("Hidden", room.transform(), {{-20, 0, 0}, Unit})->SetActive(false);
       },
       {4, 0, 0},
       {2, 2, 2}},
      {"static and statically batched meshes do not count",
       [](GameObject& room) {
         // With both meshes skipped the room is treated as having none: it gets the unit box,
         // without the extra margin.
         MeshObject("Static", room.transform(), {{8, 0, 0}, Unit})->isStatic = true;
         GameObject* batched = MeshObject("Batched", room.transform(), {{-8, 0, 0}, Unit});
         batched->AddComponent<engine::MeshRenderer>()->SetIsPartOfStaticBatch(true);
       },
       {0, 0, 0},
       Unit},
      {"no mesh: a unit box at the origin",
       [](GameObject& room) {
         // The room stands away from the origin to show that the fallback box is at the world's
         // origin and not at the room.
         room.transform()->SetLocalPosition({7, 7, 7});
       },
       {0, 0, 0},
       Unit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the earlier cases' rooms from the static lists; their objects stay in the scene.
    VantrelSyncRoom::ResetStatics();
    GameObject* go = GameObject::Create(c.name);
    go->SetActive(false);
    c.build(*go);
    auto* room = go->AddComponent<VantrelSyncRoom>();
    go->SetActive(true);
    ExpectBox(room->cell->ws_bounds, c.center, c.size);
    // The radius is the length of the half extents, so the sphere reaches the box's corners: for a
    // box of size 2 it is the root of 3, about 1.732.
    EXPECT_FLOAT_EQ(room->cell->radius, room->cell->ws_bounds.extents.magnitude());
  }
}

TEST_F(RoomTest, SkippedStaticMeshesAreReportedOnlyWithAssetWarnings) {
  for (const bool warnings : {false, true}) {
    SCOPED_TRACE(warnings);
    // A new capture for each pass, so that the message of one pass cannot answer for the other.
    engine::LogCapture capture;
    // Set before the room is activated, since the warning is given while it is measured.
    SceneState::logAssetWarnings = warnings;
    GameObject* go = GameObject::Create("Vault");
    go->SetActive(false);
    MeshObject("Pillar", go->transform(), {{}, Unit})->isStatic = true;
    go->AddComponent<VantrelSyncRoom>();
    go->SetActive(true);
    EXPECT_EQ(capture.Contains("Room.CalculateBounds() Warning Vault/Pillar isStatic"), warnings);
  }
}

TEST_F(RoomTest, ChildrenBoxesComeFromBakedContentOrTheRoomsOwnChildren) {
  // Baked Content one level down: its two children are the boxes; the room's other mesh only widens the room.
  GameObject* hall = GameObject::Create("Hall");
  hall->SetActive(false);
  GameObject* geometry = GameObject::Create("Geometry");
  geometry->transform()->SetParent(hall->transform(), false);
  GameObject* baked = GameObject::Create("Baked Content");
  baked->transform()->SetParent(geometry->transform(), false);
  MeshObject("Floor", baked->transform(), {{0, 0, 0}, {4, 1, 4}});
  MeshObject("Stair", baked->transform(), {{0, 0, 6}, Unit});
  MeshObject("Lamp", hall->transform(), {{0, 0, -10}, Unit});
  auto* hallRoom = hall->AddComponent<VantrelSyncRoom>();
  hallRoom->useChildrenBounds = true;
  hall->SetActive(true);
  ASSERT_EQ(hallRoom->childrenBounds.size(), 2u);
  // Each child box gets the same half-unit margin as a room: 4 by 1 by 4 becomes 5 by 2 by 5.
  ExpectBox(hallRoom->childrenBounds[0], {0, 0, 0}, {5, 2, 5});
  ExpectBox(hallRoom->childrenBounds[1], {0, 0, 6}, {2, 2, 2});
  // Along z the room runs from the lamp's -11 to the stair's 7, hence 18 long and centred at -2,
  // although the lamp has no child box.
  ExpectBox(hallRoom->cell->ws_bounds, {0, 0, -2}, {5, 2, 18});
  EXPECT_TRUE(hallRoom->useChildrenBounds);

  // Without Baked Content the room's own direct children are measured; one without meshes is left out.
  VantrelSyncRoom* shed = Room("", "Shed", {20, 0, 0}, {{{0, 0, 0}, Unit}, {{3, 0, 0}, Unit}}, true);
  GameObject::Create("Empty")->transform()->SetParent(shed->transform(), false);
  ASSERT_EQ(shed->childrenBounds.size(), 2u);
  // Child boxes are in world space: the room's 20 plus the part's 3.
  ExpectBox(shed->childrenBounds[1], {23, 0, 0}, {2, 2, 2});

  // Children without any usable mesh switch the children boxes off.
  VantrelSyncRoom* bare = Room("", "Bare", {}, {}, true, [](VantrelSyncRoom& room) {
    GameObject::Create("Empty")->transform()->SetParent(room.transform(), false);
    // The mesh is on the room object itself, so the room can be measured while none of its
    // children can.
    room.gameObject()->AddComponent<engine::MeshFilter>()->sharedMesh()->SetBounds(Bounds({}, Unit));
  });
  EXPECT_TRUE(bare->childrenBounds.empty());
  // Creation clears the flag that was set before it, so the room falls back to its whole box.
  EXPECT_FALSE(bare->useChildrenBounds);

  // A child below an inactive Baked Content is not active, so it gives no box either.
  VantrelSyncRoom* attic = Room("", "Attic", {}, {{{}, Unit}}, true, [](VantrelSyncRoom& room) {
    GameObject* hidden = GameObject::Create("Baked Content");
    hidden->transform()->SetParent(room.transform(), false);
    MeshObject("Beam", hidden->transform(), {{}, Unit});
    hidden->SetActive(false);
  });
  // The room also has a direct child with a mesh, yet gets no box from it: a Baked Content object
  // takes the place of the room's own children even when it is inactive.
  EXPECT_TRUE(attic->childrenBounds.empty());
  EXPECT_FALSE(attic->useChildrenBounds);
}

// An L-shaped room: a long east-west arm along z = 0 and a north arm at its west end. Its box also covers
// the empty north-east corner, which only the children boxes leave out.
const std::vector<Part> LShape = {{{0, 0, 0}, {4, 1, 1}}, {{-1.5f, 0, 3}, {1, 1, 5}}};

TEST_F(RoomTest, ContainsIncludesTheBoundaryAndHonoursChildrenBoxes) {
  VantrelSyncRoom* plain = Room("Level/Rooms", "Plain", {}, LShape);
  VantrelSyncRoom* shaped = Room("Level/Rooms", "Shaped", {}, LShape, true);
  // The arms span -2 to 2 in x and -0.5 to 5.5 in z. With the margin that makes 5 by 7, centred at
  // z = 2.5.
  ExpectBox(plain->cell->ws_bounds, {0, 0, 2.5f}, {5, 2, 7});

  struct Case {
    const char* name;
    Vector3 position;
    bool plain;
    bool shaped;
  };
  // The child boxes are x -2.5 to 2.5 with z -1 to 1, and x -2.5 to -0.5 with z 0 to 6. The point
  // (2, 0, 5) is in neither but inside the whole box. The point (2.5, 1, 1) is a corner of the
  // first, so it tests the boundary on all three axes.
  const Case cases[] = {
      {"inside the east-west arm", {2, 0, 0}, true, true},   {"on the box's east face", {2.5f, 1, 1}, true, true},
      {"inside the north arm", {-2, 0, 5}, true, true},      {"in the empty corner", {2, 0, 5}, true, false},
      {"just outside the box", {2.51f, 0, 0}, false, false}, {"above the box", {0, 1.01f, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plain->Contains(c.position), c.plain);
    EXPECT_EQ(shaped->Contains(c.position), c.shaped);
  }
}

TEST_F(RoomTest, RoomsTouchWhenTheirBoxesMeetAndShareARootWhereAsked) {
  struct Side {
    const char* parent;
    Vector3 position;
    std::vector<Part> parts;
    bool useChildrenBounds;
    bool mustShareRoot;
  };
  const std::vector<Part> cube = {{{}, Unit}};
  struct Case {
    const char* name;
    Side a;
    Side b;
    bool touch;
  };
  // A unit cube's room reaches 1 each way, so a second one at x = 2 meets it exactly at x = 1, and
  // one at 2.01 misses it by 0.01. Against the L, a cube at (2, 0, 4) covers z 3 to 5 and touches
  // neither arm, though it lies within the whole box; at (2, 0, 2) it begins at z = 1, where the
  // long arm ends.
  const Case cases[] = {
      {"boxes sharing only a face",
       {"West/Rooms", {}, cube, false, false},
       {"West/Rooms", {2, 0, 0}, cube, false, false},
       true},
      {"a small gap", {"West/Rooms", {}, cube, false, false}, {"West/Rooms", {2.01f, 0, 0}, cube, false, false}, false},
      {"must share the root, other root",
       {"West/Rooms", {}, cube, false, true},
       {"East/Rooms", {2, 0, 0}, cube, false, false},
       false},
      {"must share the root, same root",
       {"West/Rooms", {}, cube, false, true},
       {"West/Rooms", {2, 0, 0}, cube, false, false},
       true},
      {"other roots without the flag",
       {"West/Rooms", {}, cube, false, false},
       {"East/Rooms", {1, 0, 0}, cube, false, false},
       true},
      {"box in the L's empty corner",
       {"West/Rooms", {}, LShape, true, false},
       {"West/Rooms", {2, 0, 4}, cube, false, false},
       false},
      {"box touching the L's arm",
       {"West/Rooms", {}, LShape, true, false},
       {"West/Rooms", {2, 0, 2}, cube, false, false},
       true},
      {"children box in the L's empty corner",
       {"West/Rooms", {}, LShape, true, false},
       {"West/Rooms", {2, 0, 4}, cube, true, false},
       false},
      {"children box touching the L's arm",
       {"West/Rooms", {}, LShape, true, false},
       {"West/Rooms", {2, 0, 2}, cube, true, false},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto make = [&](const Side& side, const char* name) {
      return Room(side.parent, name, side.position, side.parts, side.useChildrenBounds,
                  [&](VantrelSyncRoom& room) { room.mustShareRoot = side.mustShareRoot; });
    };
    VantrelSyncRoom* a = make(c.a, "A");
    VantrelSyncRoom* b = make(c.b, "B");
    // Asked from both sides, because the answer must not depend on which room is asked, even where
    // just one of them requires a shared root or uses child boxes.
    EXPECT_EQ(a->Intersects(*b), c.touch);
    EXPECT_EQ(b->Intersects(*a), c.touch);
    // Removes the pair at once, so the next case starts without it; the parents stay and are
    // reused through their paths.
    engine::Object::DestroyImmediate(a->gameObject());
    engine::Object::DestroyImmediate(b->gameObject());
  }
}

TEST_F(RoomTest, CullingRootIsBelowTheTopObjectAndCullingParentAtTheThirdLevel) {
  struct Case {
    const char* parentPath;
    const char* root;    // path of the expected culling root
    const char* parent;  // path of the expected culling parent
  };
  // The culling root is the second object on the path from the top and the culling parent the
  // third; a shorter path ends at the room, which then takes the role itself. For "A/B/C/D" these
  // are A/B and A/B/C, and for "A" the room is both.
  const Case cases[] = {
      {"", "Room", "Room"},      {"A", "A/Room", "A/Room"},   {"A/B", "A/B", "A/B/Room"},
      {"A/B/C", "A/B", "A/B/C"}, {"A/B/C/D", "A/B", "A/B/C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parentPath);
    VantrelSyncRoom::ResetStatics();
    // Forces new parents for each case; the objects of earlier cases remain but can no longer be
    // found by path.
    objects.clear();
    VantrelSyncRoom* room = Room(c.parentPath, "Room", {}, {});
    // Files the room under its own path, so that At returns the room where it is its own root or
    // parent instead of creating a second object of that name.
    objects[*c.parentPath ? std::string(c.parentPath) + "/Room" : "Room"] = room->transform();
    EXPECT_EQ(room->clientCullingRoot.get(), At(c.root));
    EXPECT_EQ(room->clientCullingParent.get(), At(c.parent));
    EXPECT_EQ(VantrelSyncRoom::allRoomRoots, (std::vector<engine::Ref<Transform>>{At(c.root)}));
    EXPECT_EQ(VantrelSyncRoom::allRoomParents, (std::vector<engine::Ref<Transform>>{At(c.parent)}));
  }
}

TEST_F(RoomTest, ContentRootsAreKeptAndTheListsHoldEachRootAndParentOnce) {
  VantrelSyncRoom* first = Room("North/Wing/Floor", "First", {}, {});
  VantrelSyncRoom* second = Room("North/Wing/Floor", "Second", {}, {});
  // One level deeper than the others, so its culling parent is South/Wing/Floor and not the
  // Corridor object it hangs from.
  VantrelSyncRoom* third = Room("South/Wing/Floor/Corridor", "Third", {}, {});
  VantrelSyncRoom* given = Room("Loose", "Given", {}, {}, false, [&](VantrelSyncRoom& room) {
    room.clientCullingRoot = At("Elsewhere");
    room.clientCullingParent = At("North/Wing/Floor");
  });

  using List = std::vector<engine::Ref<Transform>>;
  EXPECT_EQ(given->clientCullingRoot.get(), At("Elsewhere"));
  EXPECT_EQ(given->clientCullingParent.get(), At("North/Wing/Floor"));
  EXPECT_EQ(VantrelSyncRoom::allRooms, (std::vector<VantrelSyncRoom*>{first, second, third, given}));
  EXPECT_EQ(VantrelSyncRoom::allRoomRoots, (List{At("North/Wing"), At("South/Wing"), At("Elsewhere")}));
  // The parent given to the last room is already listed through the first two, so it adds no third
  // entry.
  EXPECT_EQ(VantrelSyncRoom::allRoomParents, (List{At("North/Wing/Floor"), At("South/Wing/Floor")}));
}

TEST_F(RoomTest, DestroyingARoomKeepsTheRootsAndParentsOtherRoomsStillUse) {
  const std::vector<Part> cube = {{{}, Unit}};
  VantrelSyncRoom* first = Room("North/Wing", "First", {}, cube);
  VantrelSyncRoom* second = Room("North/Wing", "Second", {2, 0, 0}, cube);
  VantrelSyncRoom* third = Room("South/Wing", "Third", {50, 0, 0}, cube);
  // Runs the rooms' start, which links the two neighbours.
  Frame();
  using List = std::vector<engine::Ref<Transform>>;
  // A copy, because the static list shrinks as rooms are destroyed and the checks below compare
  // with its first state.
  const List parents = VantrelSyncRoom::allRoomParents;
  ASSERT_EQ(parents.size(), 3u);  // each room at the second level is its own culling parent
  ASSERT_EQ(Neighbours(*second), (std::vector<const Cell*>{first->cell.get()}));

  engine::Object::DestroyImmediate(first->gameObject());
  EXPECT_EQ(VantrelSyncRoom::allRooms, (std::vector<VantrelSyncRoom*>{second, third}));
  // North/Wing stays because the second room still uses it, while the first room's own entry
  // leaves the parents' list.
  EXPECT_EQ(VantrelSyncRoom::allRoomRoots, (List{At("North/Wing"), At("South/Wing")}));
  EXPECT_EQ(VantrelSyncRoom::allRoomParents, (List{parents[1], parents[2]}));
  // The neighbour link stays in the list but no longer leads anywhere.
  ASSERT_EQ(second->cell->neighbours.size(), 1u);
  EXPECT_TRUE(second->cell->neighbours[0].expired());

  engine::Object::DestroyImmediate(third->gameObject());
  // The third room was the last one below South/Wing, so this time the root goes as well.
  EXPECT_EQ(VantrelSyncRoom::allRoomRoots, (List{At("North/Wing")}));
  EXPECT_EQ(VantrelSyncRoom::allRoomParents, (List{parents[1]}));
}

TEST_F(RoomTest, StartConnectsARoomToTheTouchingRoomsThatExistThen) {
  // Switched on before the first room is made, since measuring already logs.
  VantrelSyncRoom::logRoomsVerbose = true;
  const std::vector<Part> cube = {{{}, Unit}};
  VantrelSyncRoom* a = Room("Level/Rooms", "A", {}, cube);
  VantrelSyncRoom* b = Room("Level/Rooms", "B", {2, 0, 0}, cube);
  // C touches nothing but sees A; A does not see C.
  VantrelSyncRoom* c =
      Room("Level/Rooms", "C", {10, 0, 0}, cube, false, [&](VantrelSyncRoom& r) { r.roomAlsoVisible = a; });
  EXPECT_TRUE(
      log.Contains("Room.CalculateBounds: A Center: (0.00, 0.00, 0.00), Extents: (1.00, 1.00, 1.00) r=1.7320508"));
  // No frame has run yet: the link to the also visible room is made on creation, not at the start.
  EXPECT_EQ(Neighbours(*c), (std::vector<const Cell*>{a->cell.get()}));
  Frame();

  EXPECT_EQ(Neighbours(*a), (std::vector<const Cell*>{b->cell.get()}));
  EXPECT_EQ(Neighbours(*b), (std::vector<const Cell*>{a->cell.get()}));
  EXPECT_EQ(Neighbours(*c), (std::vector<const Cell*>{a->cell.get()}));
  // Counts the links found by touch, A to B and B to A. The link from C to A is not among them.
  EXPECT_EQ(VantrelSyncRoom::connectionCount, 2);
  EXPECT_TRUE(log.Contains("[Rooms]: Room A connected to 1 rooms : B"));
  // The number includes the also visible room, but the names list touching rooms only, so nothing
  // follows the colon.
  EXPECT_TRUE(log.Contains("[Rooms]: Room C connected to 1 rooms : "));

  // A later room links itself to the earlier ones; they do not add it.
  VantrelSyncRoom* d = Room("Level/Rooms", "D", {4, 0, 0}, cube);
  Frame();
  // D spans x 3 to 5 and meets B, which ends at 3; A ends at 1 and is out of reach.
  EXPECT_EQ(Neighbours(*d), (std::vector<const Cell*>{b->cell.get()}));
  // B has already had its start and does not look for neighbours again, so the link stays one-way
  // and the count rises by one.
  EXPECT_EQ(Neighbours(*b), (std::vector<const Cell*>{a->cell.get()}));
  EXPECT_EQ(VantrelSyncRoom::connectionCount, 3);
  EXPECT_TRUE(log.Contains("[Rooms]: Room D connected to 1 rooms : B"));
}

TEST_F(RoomTest, AnAlsoVisibleRoomThatTouchesIsListedOnce) {
  const std::vector<Part> cube = {{{}, Unit}};
  VantrelSyncRoom* a = Room("Level/Rooms", "A", {}, cube);
  VantrelSyncRoom* b =
      Room("Level/Rooms", "B", {2, 0, 0}, cube, false, [&](VantrelSyncRoom& r) { r.roomAlsoVisible = a; });
  // The link made on creation is already there when the start finds the same room by touch, and it
  // must not be added again.
  Frame();
  EXPECT_EQ(Neighbours(*b), (std::vector<const Cell*>{a->cell.get()}));
}

// The shipped demo world: its rooms measure and connect as docs/world.md describes.
TEST_F(RoomTest, DemoWorldRoomsConnectAsDocumented) {
  // Types are registered and the root is set before loading, since the scene's content is made of
  // these components.
  engine::RegisterComponentTypes();
  RegisterSyncTypes();
  engine::Resources::SetRoot(VANTREL_TEST_RESOURCES);
  VantrelSyncRoom::logRoomsVerbose = true;
  SceneState registry(false, 30);
  engine::SceneManager::LoadScene("DemoWorld");
  Frame();
  Frame();

  std::vector<std::string> names;
  for (const VantrelSyncRoom* room : VantrelSyncRoom::allRooms) names.push_back(room->name());
  // Asserted first because the indices below rely on this order.
  ASSERT_EQ(names, (std::vector<std::string>{"Hall", "Gallery", "Loft"}));
  const VantrelSyncRoom* hall = VantrelSyncRoom::allRooms[0];
  const VantrelSyncRoom* gallery = VantrelSyncRoom::allRooms[1];
  const VantrelSyncRoom* loft = VantrelSyncRoom::allRooms[2];
  // The margin accounts for 1 on each axis, so the hall's meshes span 20 by 4 by 20.
  ExpectBox(hall->cell->ws_bounds, {-10, 2, 30}, {21, 5, 21});
  EXPECT_FALSE(hall->useChildrenBounds);
  EXPECT_EQ(gallery->childrenBounds.size(), 2u);
  EXPECT_EQ(Neighbours(*hall), (std::vector<const Cell*>{gallery->cell.get()}));
  EXPECT_EQ(Neighbours(*gallery), (std::vector<const Cell*>{hall->cell.get()}));
  // The link is one-way: the loft lists the gallery, but the gallery's own list, checked above,
  // holds only the hall.
  EXPECT_EQ(Neighbours(*loft), (std::vector<const Cell*>{gallery->cell.get()}));
  EXPECT_TRUE(hall->Contains({-10, 1.5f, 30}));
  EXPECT_FALSE(gallery->Contains({18, 1.5f, 38}));  // the gallery's open north-east corner
  // All three rooms share one culling root, which is listed once.
  EXPECT_EQ(VantrelSyncRoom::allRoomRoots.size(), 1u);
  EXPECT_EQ(VantrelSyncRoom::allRoomRoots[0]->name(), "GameRooms");

  for (const char* door :
       {"Interactives/GameRooms/Door_Entrance/Door1", "Interactives/GameRooms/Door_HallGallery/Door1",
        "Interactives/GameRooms/Door_HallGallery/Door2"})
    EXPECT_NE(GameObject::Find(door), nullptr) << door;

  // The fixture's destructor resets only the rooms and SceneState, so what this test set up beyond
  // them is reset here.
  engine::Resources::ResetStatics();
  VantrelSync::AudioReferenceManager::ResetStatics();
  VantrelSync::GameObjectReferenceManager::ResetStatics();
  VantrelSync::MaterialReferenceManager::ResetStatics();
}

}  // namespace
