/*
 * Runs the player-related events on a client and checks what each changes: the client state, the
 * camera or avatar object, the clock, the frame count, the chat list and the log. Most tests fill
 * in an event and call Execute directly; the retry and rotation tests start from packet bytes.
 * Execute returns true when an event is finished with, which includes events that are dropped or
 * have no effect on a client. An event whose object does not exist yet is kept by the receiver and
 * run again later. The fixture resets the shared statics around every test, so object ids start
 * again from 0.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "events/EventAvatar.h"
#include "events/EventChatMessage.h"
#include "events/EventClientUIAction.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "events/EventRegistration.h"
#include "events/EventResetFrameCount.h"
#include "events/EventResyncTime.h"
#include "events/EventTimeScale.h"
#include "events/VantrelSyncTransform.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/services/Application.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/ClientUIMode.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using namespace VantrelSync;

constexpr int kServerRate = 25;
// 10.0.0.1 in the high word, player 42 in the low word.
constexpr uint64_t kPlayer42 = 0x0A000001'0000002Aull;
// Same high word as kPlayer42, so the two ids differ only in the player number.
constexpr uint64_t kPlayer7 = 0x0A000001'00000007ull;

using Bytes = std::vector<uint8_t>;

// Returns the record as sent, cut to the bytes actually written. The first byte is the event type
// and the payload follows. A failed write is reported with EXPECT because ASSERT cannot be used in
// a function that returns a value.
Bytes SendBytes(const SceneEvent& event) {
  std::array<uint8_t, 64> buffer{};
  PacketWriter writer(buffer);
  event.Send(writer);
  EXPECT_FALSE(writer.HasFailedWrites());
  return Bytes(writer.Written().begin(), writer.Written().end());
}

// A quaternion and its negation describe the same rotation, so the sign of the dot product is
// ignored. For unit quaternions, a magnitude near 1 means equal rotations.
bool SameRotation(const Quaternion& a, const Quaternion& b) { return std::abs(Quaternion::Dot(a, b)) > 0.99999f; }

// Sets up a client with its state, receiver, camera object and a preferences file in a temporary
// directory.
class PlayerEventsTest : public test_support::EngineTest {
 protected:
  PlayerEventsTest() {
    test_support::ResetReceiverStatics();
    engine::Application::SetPersistentDataPath(dir.path());
    engine::PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    RegisterEventClasses();
    SceneState::isServer = false;
    receiver = std::make_unique<SceneStateClient>(kServerRate, &cs, nullptr);
    camera = GameObject::Create("ClientCamera");
    cs.objClientCamera = camera;
    // Drops what the setup logged, so tests can count lines or expect an empty log.
    log.Clear();
  }
  ~PlayerEventsTest() override {
    receiver.reset();
    // The preferences file lies under dir, and members are destroyed only after this body, so the
    // store is closed while its directory still exists.
    engine::PlayerPrefs::Close();
    test_support::ResetReceiverStatics();
  }

  // Fills in an event as if it had been received, with the client state set by hand. The position
  // and the 90 degree turn differ from the origin and identity, so a pose that was applied can be
  // told from one that was not.
  EventAvatar Avatar(int16_t avatarID, int16_t clientID, uint64_t playerID = 0,
                     ClientUIMode mode = ClientUIMode::Alive) {
    EventAvatar e;
    e.clientState = &cs;
    e.avatarID = avatarID;
    e.clientID = clientID;
    e.playerID = playerID;
    e.clientUIMode = static_cast<uint8_t>(mode);
    e.pos = {1.0f, 2.0f, 3.0f};
    e.rot = Quaternion::Euler(0.0f, 90.0f, 0.0f);
    return e;
  }

  // A moving object registered as its synchronised component does at creation.
  static GameObject* RegisteredObject(const std::string& name) {
    // Ids are given out in order of registration: in a fresh test the first object made here gets
    // 0 and the second gets 1. Tests that name an avatar by id depend on this.
    GameObject* go = GameObject::Create(name);
    go->AddComponent<VantrelSyncTransform>();
    return go;
  }

  test_support::TempDir dir;
  ClientState cs;
  std::unique_ptr<SceneStateClient> receiver;
  GameObject* camera = nullptr;
};

TEST_F(PlayerEventsTest, AvatarNonePlacesTheCameraClearsTheAvatarAndSetsModeAndReplay) {
  // A negative client id marks a replay, while 0 does not. The first three cases start with the
  // replay flag at the opposite value, so they pass only if the event sets it.
  struct Case {
    const char* name;
    int16_t clientID;
    uint8_t mode;
    bool replayBefore;
    bool replay;
    const char* line;
  };
  const Case cases[] = {
      {"player", 5, 1, true, false, "Receiving Avatar: -1 clientID: 5 uiMode: Dead"},
      {"replay viewer", -3, 3, false, true, "Receiving Avatar: -1 clientID: -3 uiMode: Spectating"},
      {"client 0 is no replay", 0, 4, true, false, "Receiving Avatar: -1 clientID: 0 uiMode: UIHidden"},
      // A mode byte without a name prints as its number.
      {"unknown mode", 2, 9, false, false, "Receiving Avatar: -1 clientID: 2 uiMode: 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* previous = RegisteredObject("Previous");
    cs.SetAvatar(previous);
    SceneStateClient::isReplay = c.replayBefore;
    // The case before left the camera at the event's pose. Without this reset, later cases would
    // pass even if the event did not move it.
    camera->transform()->SetPositionAndRotation(Vector3::zero(), Quaternion::identity());
    log.Clear();

    EventAvatar e = Avatar(-1, c.clientID);
    // Written as a raw byte because the table includes 9, which has no name in the enum.
    e.clientUIMode = c.mode;
    EXPECT_TRUE(e.Execute());

    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_EQ(static_cast<int>(cs.clientUIMode()), c.mode);
    EXPECT_EQ(SceneStateClient::isReplay, c.replay);
    EXPECT_TRUE(camera->transform()->position().Equals(e.pos));
    EXPECT_TRUE(SameRotation(camera->transform()->rotation(), e.rot));
    EXPECT_EQ(cs.objAvatar.get(), nullptr);
    EXPECT_EQ(cs.avatarID, -1);
    // The object that was the avatar stays where it was.
    EXPECT_TRUE(previous->transform()->position().Equals(Vector3::zero()));
  }
}

TEST_F(PlayerEventsTest, AvatarWithoutCameraObjectStillClearsTheAvatar) {
  cs.SetAvatar(RegisteredObject("Previous"));
  // With no camera object there is nothing to place, but the rest of the event must still run.
  cs.objClientCamera = nullptr;
  EventAvatar e = Avatar(-1, 1);
  EXPECT_TRUE(e.Execute());
  EXPECT_EQ(cs.objAvatar.get(), nullptr);
}

TEST_F(PlayerEventsTest, AvatarObjectIsPlacedActivatedAndBecomesTheAvatar) {
  // Takes id 0, so Hero gets id 1 and the event has to pick it by id, not simply as the first
  // object.
  RegisteredObject("Other");
  GameObject* hero = RegisteredObject("Hero");
  hero->SetActive(false);

  EventAvatar e = Avatar(1, 4, 0, ClientUIMode::Alive);
  EXPECT_TRUE(e.Execute());

  EXPECT_EQ(cs.objAvatar.get(), hero);
  EXPECT_EQ(cs.avatarID, 1);
  EXPECT_TRUE(hero->activeSelf());
  EXPECT_TRUE(hero->transform()->position().Equals(e.pos));
  EXPECT_TRUE(SameRotation(hero->transform()->rotation(), e.rot));
  // The pose went to the avatar, so the camera stays at the origin where it was created.
  EXPECT_TRUE(camera->transform()->position().Equals(Vector3::zero()));
  EXPECT_TRUE(log.Contains("Receiving Avatar: 1 clientID: 4 uiMode: Alive"));
}

TEST_F(PlayerEventsTest, MissingAvatarWaitsInTheRetryListAndSucceedsOnceRegistered) {
  const Bytes record = SendBytes(Avatar(0, 4, 0, ClientUIMode::Dead));
  // The type byte is passed separately, so the reader starts at the payload.
  PacketReader reader(std::span<const uint8_t>(record).subspan(1));
  // True although the avatar is missing: the record was read properly, and the event itself moves
  // to the retry list.
  ASSERT_TRUE(receiver->ReadAndExecuteEvent(record[0], reader));

  EXPECT_EQ(log.Count(LogLevel::Error, "EventAvatar: Avatar id 0 not found!"), 1u);
  ASSERT_EQ(receiver->eventsToTryLater.size(), 1u);
  EXPECT_EQ(cs.objAvatar.get(), nullptr);
  // The failed attempt stops before the player id is handled, so that line is not printed until
  // the event succeeds.
  EXPECT_FALSE(log.Contains("PlayerID="));

  // The first object registered in this test, so it receives id 0, the one the waiting event asks
  // for.
  GameObject* hero = RegisteredObject("Hero");
  hero->SetActive(false);
  // Removes the error of the first attempt, so the check at the end covers the retry alone.
  log.Clear();
  receiver->ExecuteAnyWaitingEvents();

  EXPECT_TRUE(receiver->eventsToTryLater.empty());
  EXPECT_EQ(cs.objAvatar.get(), hero);
  EXPECT_TRUE(hero->activeSelf());
  EXPECT_TRUE(hero->transform()->position().Equals({1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(cs.clientUIMode(), ClientUIMode::Dead);
  EXPECT_FALSE(log.Contains(LogLevel::Error, "not found"));
}

TEST_F(PlayerEventsTest, AvatarTakesANewPlayerIdAndOtherwisePrintsTheCurrentOne) {
  struct Case {
    const char* name;
    uint64_t current;
    uint64_t received;
    uint64_t expected;
    const char* line;
  };
  // An id prints as its low word, then the high word as a dotted address. The line for a new id
  // also carries the full value: 0x0A000001 times 2^32, plus 7, is 720575944674246663.
  const Case cases[] = {
      {"0 keeps the current id", kPlayer42, 0, kPlayer42, "PlayerID=42@10.0.0.1"},
      {"the same id is kept", kPlayer42, kPlayer42, kPlayer42, "PlayerID=42@10.0.0.1"},
      {"no id yet and none sent", 0, 0, 0, "PlayerID=0@0.0.0.0"},
      {"a new id is taken", kPlayer42, kPlayer7, kPlayer7, "PlayerID=7@10.0.0.1 (720575944674246663)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cs.SetPlayerID(c.current);
    log.Clear();
    // Avatar -1 needs no registered object, so the event always gets as far as the player id.
    EventAvatar e = Avatar(-1, 1, c.received);
    EXPECT_TRUE(e.Execute());
    EXPECT_EQ(cs.playerID(), c.expected);
    EXPECT_EQ(log.Count(LogLevel::Info, "PlayerID="), 1u);
    EXPECT_TRUE(log.Contains(c.line));
  }
}

TEST_F(PlayerEventsTest, AvatarWithoutClientStateIsReportedAndDropped) {
  SceneStateClient::isReplay = false;
  // Client -3 would switch the replay flag on and -1 would move the camera. Both staying unchanged
  // shows that the event stops before either step.
  EventAvatar e = Avatar(-1, -3);
  e.clientState = nullptr;
  // True means finished with: a retry could not supply the missing state, so the event is not
  // kept.
  EXPECT_TRUE(e.Execute());
  EXPECT_TRUE(log.Contains("ConsoleMessage: ERROR: EventAvatar.clientState not set"));
  EXPECT_FALSE(log.Contains("Receiving Avatar"));
  EXPECT_FALSE(SceneStateClient::isReplay);
  EXPECT_TRUE(camera->transform()->position().Equals(Vector3::zero()));
}

// Single-precision squares of a unit rotation can add up to a little over 1.
TEST_F(PlayerEventsTest, AvatarRotationWIsTheNonNegativeRootOrZero) {
  struct Case {
    const char* name;
    float x, y, z;
    float w;
  };
  // The expected w is the square root of 1 - x² - y² - z², with a negative radicand taken as 0. In
  // the third case the radicand is 2^-24, whose root is 2^-12 = 0.000244140625. In the first, 0.6
  // and 0.8 as floats square to slightly more than 1 in total, and an unguarded root would be NaN.
  const Case cases[] = {
      {"unit x, y, z whose squares round above 1", 0.6f, 0.8f, 0.0f, 0.0f},
      {"a diagonal just above 1", 0.5773503f, 0.5773503f, 0.5773503f, 0.0f},
      {"a diagonal just below 1: radicand 2^-24", 0.57735026f, 0.57735026f, 0.57735026f, 0.000244140625f},
      {"radicand exactly 0", 1.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<uint8_t, 64> buffer{};
    PacketWriter writer(buffer);
    // The payload is written field by field, without a type byte, so x, y and z arrive exactly as
    // listed. The record has no w; Receive has to work it out.
    writer.WriteShort(-1);
    writer.WriteShort(1);
    writer.WriteUInt(0);
    writer.WriteUInt(0);
    for (float v : {0.0f, 0.0f, 0.0f, c.x, c.y, c.z}) writer.WriteFloat(v);
    writer.WriteByte(0);
    PacketReader reader(writer.Written());
    EventAvatar e;
    e.Receive(reader);
    ASSERT_FALSE(reader.HasFailedReads());
    EXPECT_FALSE(std::isnan(e.rot.w));
    EXPECT_EQ(e.rot.w, c.w);
  }
}

TEST_F(PlayerEventsTest, ResyncTimeReachesTheReceiverWithItsDelay) {
  struct Case {
    uint8_t delay;
    double gameTime;          // client clock afterwards, from 10 s
    int32_t resetSyncFrames;  // 1 lets the next measurement snap the clock
  };
  // A delay of 40 ms sets the clock back from 10 to 9.96 s and leaves the counter at 3. A delay of
  // 0 leaves the clock alone and lowers the counter to 1.
  const Case cases[] = {{40, 10.0 - 40 * 0.001, 3}, {0, 10.0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.delay));
    // Both cases use the same receiver and state, so everything the event changes is set again
    // first.
    receiver->syncAcquired = true;
    receiver->initialResetSyncFrames = 3;
    cs.gameTime = 10.0;
    cs.frameCount = 900;
    log.Clear();
    // The event is not handed a receiver; it has to find the active one by itself.
    EventResyncTime e;
    e.delay_ms = c.delay;
    EXPECT_TRUE(e.Execute());
    EXPECT_DOUBLE_EQ(cs.gameTime, c.gameTime);
    EXPECT_FALSE(receiver->syncAcquired);
    EXPECT_EQ(receiver->initialResetSyncFrames, c.resetSyncFrames);
    EXPECT_TRUE(log.Contains("[900] Server ResyncTime: "));
    EXPECT_TRUE(log.Contains("delay=" + std::to_string(c.delay) + "ms"));
  }
}

TEST_F(PlayerEventsTest, TimeScaleSetsTheEngineTimeScale) {
  engine::Time::SetTimeScale(1.0f);
  // Set to true so the check below can see it dropped: a change of time scale makes the client
  // acquire sync again.
  receiver->syncAcquired = true;
  EventTimeScale e;
  // 0.25 has an exact float value, so it can be compared for equality.
  e.timeScale = 0.25f;
  EXPECT_TRUE(e.Execute());
  EXPECT_EQ(engine::Time::timeScale(), 0.25f);
  EXPECT_FALSE(receiver->syncAcquired);
  EXPECT_TRUE(log.Contains("EventTimeScale: 0.25"));
}

TEST_F(PlayerEventsTest, ResetFrameCountZeroesTheFrameCountThenRunsTheResetsInOrder) {
  receiver->frameCount = 1234;
  std::vector<std::string> resets;
  // Added out of order: the resets still run ragdolls, property values, enable states.
  SceneState::AddFrameCountResetHook(SceneState::FrameCountReset::EnableStates, [&] { resets.push_back("enable"); });
  SceneState::AddFrameCountResetHook(SceneState::FrameCountReset::Ragdolls, [&] {
    // Checked inside the hook that runs first, which shows that the count is already 0 before any
    // reset starts.
    EXPECT_EQ(SceneState::GetFrameCount(), 0);
    resets.push_back("ragdoll");
  });
  SceneState::AddFrameCountResetHook(SceneState::FrameCountReset::PropertyValues,
                                     [&] { resets.push_back("property"); });

  EventResetFrameCount e;
  EXPECT_TRUE(e.Execute());
  EXPECT_EQ(receiver->frameCount, 0);
  EXPECT_EQ(resets, (std::vector<std::string>{"ragdoll", "property", "enable"}));
}

TEST_F(PlayerEventsTest, ChatMessageIsLoggedAndReachesTheChatBox) {
  // An existing message shows that the new one is added at the end and does not replace the list.
  HUDUI::AddChatMessage("earlier");
  EventChatMessage e;
  e.message = "Ann: hi all";
  EXPECT_TRUE(e.Execute());
  EXPECT_EQ(log.Count(LogLevel::Info, "EventChatMessage: Ann: hi all"), 1u);
  EXPECT_EQ(HUDUI::chatMessages, (std::vector<std::string>{"earlier", "Ann: hi all"}));
}

TEST_F(PlayerEventsTest, ClientEventsAreDoneWithAndChangeNothing) {
  // Held by its own type until its field is set; the vector below sees only the base class.
  auto action = std::make_unique<EventClientUIAction>();
  action->action = "Join";
  auto nickname = std::make_unique<EventNickname>();
  nickname->nickname = "Ann";
  auto away = std::make_unique<EventPlayerState>();
  away->state = 1;
  std::vector<std::unique_ptr<SceneEvent>> events;
  events.push_back(std::move(action));
  events.push_back(std::move(nickname));
  events.push_back(std::move(away));

  // Different from the nickname in the event, so a write to the client state would show.
  cs.nickName = "Bob";
  for (const auto& e : events) {
    SCOPED_TRACE(static_cast<int>(e->type));
    EXPECT_TRUE(e->Execute());
  }
  // The fixture cleared the log, so this means that none of the three events printed a line.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(HUDUI::chatMessages.empty());
  EXPECT_EQ(cs.nickName, "Bob");
  EXPECT_EQ(cs.playerState, PlayerState::Normal);
  // Nothing was queued to be sent either, so executing these events does not echo them back.
  EXPECT_TRUE(cs.clientEvents.empty());
}

}  // namespace
