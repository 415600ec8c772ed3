/*
 * Calls ClientBehaviour::UpdateAutoPlay directly and checks which door it picks, what movement it
 * writes into the input state and how it keeps the list of visited doors. Seeding Random makes the
 * coin tosses repeatable, and stepping frames controls the time. The expected steering reads the
 * same clock as the code under test. The fixture clears static state before and after a test,
 * since that state outlives the fixture object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/services/Random.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/DoorControl.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "support/EngineFixture.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Random;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

constexpr float Tolerance = 1e-5f;

class ClientBehaviourAutoPlayTest : public test_support::EngineTest {
 protected:
  ClientBehaviourAutoPlayTest() {
    ResetAll();
    // Kept inactive so that the engine never starts it into a connection; the tests call it directly.
    GameObject* host = GameObject::Create("Client");
    host->SetActive(false);
    client = host->AddComponent<ClientBehaviour>();
    client->clientState = std::make_unique<ClientState>();
    client->objCamera = GameObject::Create("Main Camera");
    avatar = GameObject::Create("Avatar");
    // Run here so that a Frame call in a test already yields a real frame time, which the search
    // wait depends on.
    Frame();  // the first frame has no frame time
  }
  ~ClientBehaviourAutoPlayTest() override { ResetAll(); }

  static void ResetAll() {
    ClientCore::ResetStatics();
    ClientBehaviour::ResetStatics();
    Random::ResetStatics();
    SceneState::loadedScene = false;
  }

  // A door whose leaf Door1 stands at `leafAt`; the door object itself is far away, so only the leaf counts.
  static DoorControl* Door(const std::string& name, const Vector3& leafAt) {
    GameObject* go = GameObject::Create(name);
    // Has to come before the leaf is placed: the leaf is a child, so moving the door afterwards
    // would carry it along.
    go->transform()->SetPosition(Vector3(1000, 0, 1000));
    GameObject* leaf = GameObject::Create(name + " Leaf");
    leaf->transform()->SetParent(go->transform(), false);
    leaf->transform()->SetPosition(leafAt);
    auto* door = go->AddComponent<DoorControl>();
    door->Door1 = leaf;
    return door;
  }

  // The walk is under way towards `door` and no new search is due.
  void WalkingTo(DoorControl* door) {
    // Sets the target and the wait by hand, which skips the search and its coin tosses. Ten
    // seconds is far more than the short frames of these tests use up.
    client->door_to_look_at = door;
    client->find_next_door_time = 10;
  }

  // A seed whose first coin comes up `coin`.
  static uint32_t SeedWithFirstCoin(int coin) {
    // Tries seeds in turn until the first toss matches. The generator is left one draw further on,
    // so callers must seed again with the returned value to get that toss.
    for (uint32_t seed = 1;; ++seed) {
      Random::InitState(seed);
      if (Random::Range(0, 2) == coin) return seed;
    }
  }

  Vector2& movement() { return client->clientState->inputState.movement; }
  // The sideways swing added to the steering, between -0.2 and 0.2. It is read at the moment of
  // the check, so no frame may pass between the update and the comparison.
  static float Sway() { return 0.2f * std::sin(static_cast<float>(Time::realtimeSinceStartup())); }

  ClientBehaviour* client = nullptr;
  GameObject* avatar = nullptr;
};

void ExpectNear(const Vector2& actual, const Vector2& expected) {
  EXPECT_NEAR(actual.x, expected.x, Tolerance);
  EXPECT_NEAR(actual.y, expected.y, Tolerance);
}

TEST_F(ClientBehaviourAutoPlayTest, WalksToTheDoorItsCoinsPick) {
  // Not in distance order, so that a farther door after a chosen one is passed without a toss.
  const std::vector<DoorControl*> doors = {Door("D0", Vector3(20, 0, 0)), Door("D1", Vector3(0, 0, 30)),
                                           Door("D2", Vector3(-10, 0, 0)), Door("D3", Vector3(0, 0, -25)),
                                           Door("D4", Vector3(12, 0, 12))};
  DoorControl* visited = doors[2];  // the nearest, already walked through
  // Moves the clock on so that the sway is clearly not zero; at a reading of 1.3 seconds it would
  // be about 0.19.
  Frame(1.3);

  std::set<const DoorControl*> outcomes;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The same seeded coins, tossed by the rule: nearer than the best so far, not visited, heads.
    Random::InitState(seed);
    DoorControl* expected = nullptr;
    float best = 100000;
    for (DoorControl* door : doors) {
      const float d = Vector3::Distance(door->Door1->transform()->position(), Vector3::zero());
      // The toss comes last in the condition, so a door that is too far or already visited uses up
      // no random number. If D0 at 20 comes up heads, D1 at 30 and D3 at 25 are passed without a
      // toss and D4, at about 17, gets the next one. Any other order of tests would shift the
      // later coins and the expected door with them.
      if (d < best && door != visited && Random::Range(0, 2) == 0) {
        expected = door;
        best = d;
      }
    }
    outcomes.insert(expected);

    // Puts the client back to a search that is due, so no seed inherits the door, wait or movement
    // of the one before.
    client->door_to_look_at = nullptr;
    client->find_next_door_time = 0;
    client->doorsVisited = {visited};
    movement() = Vector2::zero();
    log.Clear();
    // Rewinds the generator, because working out the expected door has already used up its first
    // numbers.
    Random::InitState(seed);
    client->UpdateAutoPlay(avatar);

    EXPECT_EQ(client->door_to_look_at.get(), expected);
    // The wait starts again at 15 whether or not a door was found.
    EXPECT_FLOAT_EQ(client->find_next_door_time, 15);
    if (expected) {
      EXPECT_EQ(log.Count("ConsoleMessage: AutoPlay: Find " + expected->name()), 1u);
      EXPECT_EQ(client->doorsVisited.size(), 1u);
      const Vector3 to = expected->Door1->transform()->position();
      // The camera is not turned here, so world x and z serve directly as the view's x and y. The
      // sway is added to the unit direction before the sum is normalized.
      ExpectNear(movement(), (Vector2(to.x, to.z).normalized() + Vector2(Sway(), 0)).normalized());
    } else {
      EXPECT_FALSE(log.Contains("AutoPlay:"));
      // When the coins reject every candidate, the visited list is emptied so that a later search
      // can pick those doors again, and no sway is applied without a target.
      EXPECT_TRUE(client->doorsVisited.empty());
      EXPECT_EQ(movement(), Vector2::zero());
    }
  }
  // The seeds reached more than one door and also the no-door outcome.
  EXPECT_GE(outcomes.size(), 3u);
  EXPECT_TRUE(outcomes.count(nullptr));
}

TEST_F(ClientBehaviourAutoPlayTest, SteersInTheMainCamerasView) {
  struct Case {
    float cameraYaw;
    Vector3 doorAt;
    Vector2 before;
    Vector2 view;  // the door's direction as the camera sees it
  };
  // With a yaw of 90 the camera faces +x, so a door at +z lies to its left and gives (-1, 0). With
  // -90 it faces -x and the same door lies to its right. In that last case the earlier input
  // (-0.4, 0.5) is added first, which makes (0.6, 0.5) before sway and normalizing.
  const Case cases[] = {
      {0, Vector3(0, 0, 10), Vector2(0, 0), Vector2(0, 1)},
      {90, Vector3(0, 0, 10), Vector2(0, 0), Vector2(-1, 0)},
      {90, Vector3(10, 0, 0), Vector2(0, 0), Vector2(0, 1)},
      {180, Vector3(10, 7, 0), Vector2(0, 0), Vector2(-1, 0)},        // height does not count
      {-90, Vector3(0, 0, 10), Vector2(-0.4f, 0.5f), Vector2(1, 0)},  // added to what the input made
  };
  DoorControl* door = Door("Door", Vector3::zero());
  Frame(1.3);
  for (const Case& c : cases) {
    SCOPED_TRACE("yaw " + std::to_string(c.cameraYaw));
    client->objCamera->transform()->SetRotation(Quaternion::Euler(0, c.cameraYaw, 0));
    door->Door1->transform()->SetPosition(c.doorAt);
    WalkingTo(door);
    movement() = c.before;

    client->UpdateAutoPlay(avatar);
    ExpectNear(movement(), (c.before + c.view + Vector2(Sway(), 0)).normalized());
  }
}

TEST_F(ClientBehaviourAutoPlayTest, ReachingTheDoorListsItAndEndsTheSearchWait) {
  struct Case {
    float distance;
    bool reached;
  };
  // The reach is strictly less than 5: a door at 4.9 counts as reached, one at exactly 5 does not.
  for (const Case c : {Case{4.9f, true}, Case{5.0f, false}}) {
    SCOPED_TRACE("distance " + std::to_string(c.distance));
    DoorControl* door = Door("Door " + std::to_string(c.distance), Vector3(0, 0, c.distance));
    client->doorsVisited.clear();
    log.Clear();
    WalkingTo(door);
    Frame();

    client->UpdateAutoPlay(avatar);
    EXPECT_EQ(log.Count("ConsoleMessage: AutoPlay: Reached " + door->name()), c.reached ? 1u : 0u);
    EXPECT_EQ(client->doorsVisited.size(), c.reached ? 1u : 0u);
    if (c.reached) {
      EXPECT_EQ(client->doorsVisited[0].get(), door);
      // A zero wait makes the next search due without sitting out the rest of the ten seconds.
      EXPECT_EQ(client->find_next_door_time, 0);
    } else {
      EXPECT_GT(client->find_next_door_time, 9);
    }
  }
}

TEST_F(ClientBehaviourAutoPlayTest, AReachedDoorIsListedOnceWhileTheClockStandsStill) {
  DoorControl* door = Door("Door", Vector3(0, 0, 2));
  WalkingTo(door);
  // Set before the frame so that this frame already has no game time. The avatar then stays within
  // reach of the same door for all three updates, and the list must still hold one entry.
  Time::SetTimeScale(0);
  Frame();
  for (int frame = 0; frame < 3; ++frame) client->UpdateAutoPlay(avatar);
  ASSERT_EQ(client->doorsVisited.size(), 1u);
  EXPECT_EQ(client->doorsVisited[0].get(), door);
}

TEST_F(ClientBehaviourAutoPlayTest, MoreThanThreeVisitedDoorsStartTheWalkAfresh) {
  DoorControl* free = Door("Free", Vector3(10, 0, 0));
  std::vector<DoorControl*> visited;
  for (int i = 0; i < 4; ++i) visited.push_back(Door("V" + std::to_string(i), Vector3(0, 0, 10.0f * float(i + 1))));
  struct Case {
    size_t visited;
    int coin;  // tossed once, for the one door not visited
    bool chosen;
    size_t visitedAfter;
  };
  // Three visited doors are kept when a door is found, while four are forgotten. They are
  // forgotten after the choice: if the list were emptied first, V0 would take the winning toss and
  // be chosen instead of Free. A lost toss finds nothing and empties the list even at three.
  const Case cases[] = {{3, 0, true, 3}, {4, 0, true, 0}, {3, 1, false, 0}};
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE("visited " + std::to_string(c.visited) + " coin " + std::to_string(c.coin));
    client->doorsVisited.assign(visited.begin(), visited.begin() + static_cast<std::ptrdiff_t>(c.visited));
    // The scene's doors as found: the free one and the visited ones.
    client->doors.emplace(client->doorsVisited.begin(), client->doorsVisited.end());
    // In the cases with three visited doors V3 is not in this list, so Free stays the one
    // candidate and gets the first toss.
    client->doors->emplace_back(free);
    client->find_next_door_time = 0;
    // Seeds again on purpose, since the helper has already drawn the number it was looking for.
    Random::InitState(SeedWithFirstCoin(c.coin));

    client->UpdateAutoPlay(avatar);
    EXPECT_EQ(client->door_to_look_at.get(), c.chosen ? free : nullptr);
    EXPECT_EQ(client->doorsVisited.size(), c.visitedAfter);
  }
}

TEST_F(ClientBehaviourAutoPlayTest, OutsideAliveTheVisitedDoorsAreForgotten) {
  DoorControl* near = Door("Near", Vector3(0, 0, 2));
  Frame();
  for (const ClientUIMode mode : {ClientUIMode::Dead, ClientUIMode::Spectating, ClientUIMode::ModelDialog}) {
    SCOPED_TRACE(static_cast<int>(mode));
    client->clientState->SetClientUIMode(mode);
    client->doorsVisited = {near};
    client->door_to_look_at = near;
    // A search would be due at this value. That it is still -1 afterwards shows that the wait was
    // neither counted down nor restarted.
    client->find_next_door_time = -1;

    client->UpdateAutoPlay(avatar);
    EXPECT_TRUE(client->doorsVisited.empty());
    EXPECT_EQ(client->find_next_door_time, -1);
    EXPECT_EQ(movement(), Vector2::zero());
  }
  EXPECT_FALSE(log.Contains("AutoPlay:"));
}

TEST_F(ClientBehaviourAutoPlayTest, WithoutDoorsItNeverSteersNorLogs) {
  Random::InitState(7);
  // 200 frames of 0.25 seconds make 50 seconds, enough for the 15 second wait to run out several
  // times and the search to repeat.
  for (int frame = 0; frame < 200; ++frame) {
    Frame(0.25);
    client->UpdateAutoPlay(avatar);
    ASSERT_EQ(movement(), Vector2::zero());
  }
  EXPECT_FALSE(client->door_to_look_at);
  EXPECT_FALSE(log.Contains("AutoPlay:"));
}

TEST_F(ClientBehaviourAutoPlayTest, FindsDoorsOnInactiveObjectsToo) {
  DoorControl* door = Door("Hidden", Vector3(0, 0, 20));
  // The leaf is a child, so it is hidden together with the door; its position still has to count.
  door->gameObject()->SetActive(false);
  Frame();
  Random::InitState(SeedWithFirstCoin(0));
  client->UpdateAutoPlay(avatar);
  EXPECT_EQ(client->door_to_look_at.get(), door);
  EXPECT_TRUE(log.Contains("ConsoleMessage: AutoPlay: Find Hidden"));
}

TEST_F(ClientBehaviourAutoPlayTest, LooksForDoorsAgainAtOnceWhenTheWorldSceneHasLoaded) {
  // The first search runs before the world is there and finds nothing.
  SceneState::loadedScene = false;
  Frame();
  client->UpdateAutoPlay(avatar);
  EXPECT_FALSE(client->door_to_look_at);
  // Almost the whole wait is still ahead, so the find below can come from the scene flag and not
  // from the wait running out.
  EXPECT_FLOAT_EQ(client->find_next_door_time, 15);

  DoorControl* door = Door("Entrance", Vector3(0, 0, 20));
  SceneState::loadedScene = true;
  Frame();
  Random::InitState(SeedWithFirstCoin(0));
  client->UpdateAutoPlay(avatar);
  EXPECT_EQ(client->door_to_look_at.get(), door);
  EXPECT_TRUE(log.Contains("ConsoleMessage: AutoPlay: Find Entrance"));
}

}  // namespace
