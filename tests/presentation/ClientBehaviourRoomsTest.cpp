/*
 * Drives the client's room culling directly and checks which room becomes the last room and which
 * rooms, parents and roots are left switched on. The fixture builds rooms by path below one level
 * object, with boxes strung along the x axis. Place then moves the avatar and camera and calls
 * UpdateRoomVisibility itself, so no engine frame runs. The tests read the result from the
 * client's visibility lists, from the active flags of the level objects and from the entry lines
 * in the captured log. Static state of the room, core and client classes is reset before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "events/VantrelSyncRoom.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"
#include "presentation/ClientBehaviour.h"
#include "replication/ClientState.h"
#include "support/EngineFixture.h"

namespace {

using engine::Bounds;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using VantrelSync::VantrelSyncRoom;

// The full size of a box, not half of it: a room centred at x reaches from x - 5 to x + 5.
const Vector3 RoomSize(10, 10, 10);
// The room's name follows this prefix in the log, so counting the prefix alone counts entries into
// any room.
const char* const Entered = "Camera/Avatar entered ";

class ClientBehaviourRoomsTest : public test_support::EngineTest {
 protected:
  ClientBehaviourRoomsTest() {
    ResetAll();
    // Kept inactive so that the engine never starts it into a connection; the tests call it directly.
    GameObject* host = GameObject::Create("Client");
    host->SetActive(false);
    client = host->AddComponent<ClientBehaviour>();
    // The client is never started here, so its state is made by hand. It has to exist before the
    // camera can be handed to it.
    client->clientState = std::make_unique<ClientState>();
    camera = GameObject::Create("Camera");
    client->clientState->SetClientCamera(camera);
    avatar = GameObject::Create("Avatar");
  }
  ~ClientBehaviourRoomsTest() override { ResetAll(); }

  static void ResetAll() {
    VantrelSyncRoom::ResetStatics();
    ClientCore::ResetStatics();
    ClientBehaviour::ResetStatics();
  }

  // The object at a "/" path below the top-level "Level", made on first use.
  Transform* At(const std::string& path) {
    // One object per path: rooms whose paths both begin with "R1" hang below the same root, which
    // the culling tests depend on. A missing parent is made by the recursive call, so "R1/P1"
    // first asks for "R1", and that one goes below the level.
    if (auto found = objects.find(path); found != objects.end()) return found->second;
    const size_t slash = path.rfind('/');
    GameObject* go = GameObject::Create(slash == std::string::npos ? path : path.substr(slash + 1));
    go->transform()->SetParent(slash == std::string::npos ? level : At(path.substr(0, slash)), false);
    return objects[path] = go->transform();
  }
  // Looks the path up through At, so a path that no room has used is created here instead of being
  // reported.
  bool Active(const std::string& path) { return At(path)->gameObject()->activeSelf(); }

  // A room at Level/<root>/<parent>/<name> (culling root and parent as named) whose box is centred at
  // (x, 0, 0) with RoomSize.
  VantrelSyncRoom* Room(const std::string& path, float x, VantrelSyncRoom* alsoVisible = nullptr) {
    // The path needs at least one "/". "R1/P1/A" gives a room "A" below At("R1/P1").
    const size_t slash = path.rfind('/');
    GameObject* go = GameObject::Create(path.substr(slash + 1));
    // Inactive until roomAlsoVisible is filled in, so that the component does not come alive with
    // the field still unset. The cell is used only after the activation below.
    go->SetActive(false);
    go->transform()->SetParent(At(path.substr(0, slash)), false);
    auto* room = go->AddComponent<VantrelSyncRoom>();
    room->roomAlsoVisible = alsoVisible;
    go->SetActive(true);
    room->cell->ws_bounds = Bounds(Vector3(x, 0, 0), RoomSize);
    return room;
  }
  // One way only: `to` does not get `from` as a neighbour.
  static void Link(VantrelSyncRoom* from, VantrelSyncRoom* to) { from->cell->neighbours.push_back(to->cell); }

  // Without an avatar position the avatar object stays where it was and the client is given null
  // in its place.
  void Place(std::optional<Vector3> avatarAt, Vector3 cameraAt) {
    camera->transform()->SetPosition(cameraAt);
    if (avatarAt) avatar->transform()->SetPosition(*avatarAt);
    client->UpdateRoomVisibility(avatarAt ? avatar : nullptr);
  }

  // Created by the member initialiser, so it is there before the constructor body runs and before
  // At needs it.
  Transform* level = GameObject::Create("Level")->transform();
  std::map<std::string, Transform*> objects;
  ClientBehaviour* client = nullptr;
  GameObject* camera = nullptr;
  GameObject* avatar = nullptr;
};

// With the avatar at x = 2 the centres of A and B are 2 and 4 away, so A wins; at x = 4 the
// distances are 4 and 2, so B wins. The camera's room counts only when the avatar is in no room or
// there is no avatar.
TEST_F(ClientBehaviourRoomsTest, TheAvatarsNearestRoomBecomesTheLastRoom) {
  // A spans x -5..5, B 1..11 (overlapping A), C 25..35.
  std::map<std::string, VantrelSyncRoom*> rooms = {
      {"A", Room("R1/P1/A", 0)}, {"B", Room("R1/P1/B", 6)}, {"C", Room("R2/P2/C", 30)}};
  struct Case {
    const char* what;
    std::optional<Vector3> avatarAt;
    Vector3 cameraAt;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"in A and B, nearer A: A replaces B", Vector3(2, 0, 0), Vector3(2, 0, 0), "B", "A"},
      {"in A and B, nearer B: B replaces A", Vector3(4, 0, 0), Vector3(4, 0, 0), "A", "B"},
      {"in A and B, no room before", Vector3(4, 0, 0), Vector3(4, 0, 0), nullptr, "B"},
      // C's centre is farther from the avatar than A's: only losing the avatar lets it in.
      {"camera-only room replaces a room without the avatar", Vector3(-50, 0, 0), Vector3(30, 0, 0), "A", "C"},
      {"the avatar's room beats the camera's room", Vector3(-3, 0, 0), Vector3(30, 0, 0), "C", "A"},
      {"the avatar's room is kept against the camera's room", Vector3(-3, 0, 0), Vector3(30, 0, 0), "A", "A"},
      {"without an avatar the camera's room", std::nullopt, Vector3(30, 0, 0), "A", "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set directly, so no case depends on the room that the case before it ended in.
    client->lastRoom = c.before ? rooms[c.before] : nullptr;
    log.Clear();

    Place(c.avatarAt, c.cameraAt);
    EXPECT_EQ(client->lastRoom.get(), rooms[c.after]);
    // An entry is logged only when the room differs from the one before. The null check comes
    // first because a std::string cannot be built from a null pointer.
    const bool changed = !c.before || std::string(c.before) != c.after;
    // This count checks the room's name, the next one that no other room was logged beside it.
    EXPECT_EQ(log.Count(std::string(Entered) + c.after), changed ? 1u : 0u);
    EXPECT_EQ(log.Count(Entered), changed ? 1u : 0u);

    // Staying put is not another entry.
    Place(c.avatarAt, c.cameraAt);
    EXPECT_EQ(log.Count(Entered), changed ? 1u : 0u);
  }
}

TEST_F(ClientBehaviourRoomsTest, ShowsExactlyTheRoomsAroundTheCamera) {
  // Y and X are made before the rooms that name them, because Room takes the pointer. That fixes
  // their places in roomVisible, which follows creation order.
  VantrelSyncRoom* y = Room("R4/P4/Y", 300);
  VantrelSyncRoom* a = Room("R1/P1/A", 0, y);
  Room("R1/P9/F", 100);
  VantrelSyncRoom* x = Room("R3/P3/X", 200);
  VantrelSyncRoom* n = Room("R2/P2/N", 10, x);
  VantrelSyncRoom* z = Room("R5/P5/Z", 400);
  Link(a, n);
  Link(n, z);  // a neighbour's neighbour stays hidden

  Place(std::nullopt, Vector3(0, 0, 0));
  // In creation order: Y (A's also-visible), A (the camera's), F, X (N's also-visible), N (A's neighbour), Z.
  EXPECT_EQ(client->roomVisible, (std::vector<bool>{true, true, false, true, true, false}));
  // Roots and parents are switched separately: R1 is on because of A, while R1/P9 below it is off
  // because F is not visible.
  for (const char* shown : {"R1", "R2", "R3", "R4", "R1/P1", "R2/P2", "R3/P3", "R4/P4"})
    EXPECT_TRUE(Active(shown)) << shown;
  for (const char* hidden : {"R5", "R5/P5", "R1/P9"}) EXPECT_FALSE(Active(hidden)) << hidden;

  // Into F, a room of A's root with no neighbours: only F's root and parent stay on.
  Place(std::nullopt, Vector3(100, 0, 0));
  EXPECT_EQ(client->roomVisible, (std::vector<bool>{false, false, true, false, false, false}));
  EXPECT_TRUE(Active("R1"));
  EXPECT_TRUE(Active("R1/P9"));
  for (const char* hidden : {"R2", "R3", "R4", "R5", "R1/P1", "R2/P2", "R3/P3", "R4/P4", "R5/P5"})
    EXPECT_FALSE(Active(hidden)) << hidden;
}

TEST_F(ClientBehaviourRoomsTest, OutsideEveryRoomTheLevelKeepsItsVisibility) {
  VantrelSyncRoom* a = Room("R1/P1/A", 0);
  Room("R2/P2/B", 100);
  Place(Vector3(0, 0, 0), Vector3(0, 0, 0));
  ASSERT_TRUE(Active("R1"));
  ASSERT_FALSE(Active("R2"));
  // The first placement logged the entry into A; without this the check at the end would find that
  // line.
  log.Clear();

  // No room holds this point, so the switches, the hidden R2 branch included, and the last room
  // stay as the placement in A left them.
  Place(Vector3(-1000, 0, 0), Vector3(-1000, 0, 0));
  EXPECT_TRUE(Active("R1"));
  EXPECT_TRUE(Active("R1/P1"));
  EXPECT_FALSE(Active("R2"));
  EXPECT_FALSE(Active("R2/P2"));
  EXPECT_EQ(client->lastRoom.get(), a);
  EXPECT_FALSE(log.Contains(Entered));
}

TEST_F(ClientBehaviourRoomsTest, RoomsAddedLaterAreTakenIntoAccount) {
  Room("R1/P1/A", 0);
  Place(std::nullopt, Vector3(0, 0, 0));
  ASSERT_EQ(client->roomVisible.size(), 1u);

  // The lists were sized for one room by the first placement and have to grow for this one. Each
  // room here has its own root and parent, so all three lists end up with two entries.
  VantrelSyncRoom* b = Room("R2/P2/B", 100);
  Place(std::nullopt, Vector3(100, 0, 0));
  EXPECT_EQ(client->roomVisible, (std::vector<bool>{false, true}));
  EXPECT_EQ(client->rootVisible, (std::vector<bool>{false, true}));
  EXPECT_EQ(client->parentVisible, (std::vector<bool>{false, true}));
  EXPECT_TRUE(Active("R2"));
  EXPECT_FALSE(Active("R1"));
  EXPECT_EQ(client->lastRoom.get(), b);
}

}  // namespace
