// The dev server's world: loading the shared content into a server registry, the demo props, avatar
// slots and player input, and the records the world broadcasts. The world is stepped by hand (a manual
// clock), so every case is deterministic.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "WireDecoder.h"
#include "events/AudioReferenceManager.h"
#include "events/EventAnim.h"
#include "events/EventAvatar.h"
#include "events/EventChatMessage.h"
#include "events/EventClientUIAction.h"
#include "events/EventComponentInvokeMethod.h"
#include "events/EventComponentInvokeMethodWithArgs.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventInstantiatePrefab.h"
#include "events/EventInstantiatePrefabPool.h"
#include "events/EventLoadScene.h"
#include "events/EventMaterial.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "events/EventResyncTime.h"
#include "events/EventSound.h"
#include "events/EventValueText.h"
#include "events/GameObjectReferenceManager.h"
#include "events/MaterialReferenceManager.h"
#include "events/RagDoll.h"
#include "events/WireString.h"
#include "platform/components/ComponentTypes.h"
#include "platform/content/Resources.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeOf.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/PacketReader.h"
#include "platform/ui/WorldTextLabel.h"
#include "replication/ClientState.h"
#include "replication/ClientUIMode.h"
#include "replication/InputState.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"
#include "server/HandshakeEncoder.h"
#include "server/ServerWorld.h"
#include "server/world/PropMotions.h"
#include "server/world/WorldPlan.h"
#include "support/ReceiverStatics.h"

namespace {

using devserver::ServerWorld;
using devserver::WorldObjectState;
using devserver::WorldSettings;
using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;
using VantrelSync::EventType;

// Matches the 25 frames per second that the fixture loads the world with, so 25 steps are one
// second and 250 are ten.
constexpr float kDt = 1.0f / 25;
// The ids need more than 32 bits, so comparing a decoded playerID with them would expose an id
// that was cut short on the wire.
constexpr uint64_t kAnn = 0x7F000001'00000001;
constexpr uint64_t kBob = 0x7F000001'00000002;
constexpr uint64_t kCid = 0x7F000001'00000003;

// A record as the client reads it: the type byte chooses the class, the class reads the body.
template <class T>
T Read(const std::vector<uint8_t>& record) {
  // Checks are non-fatal here because gtest's ASSERT macros need a function that returns void. An
  // empty record must therefore return early, before record[0] is touched, and yields a default
  // event.
  T event;
  EXPECT_FALSE(record.empty());
  if (record.empty()) return event;
  EXPECT_EQ(record[0], event.type) << VantrelSync::EventTypeName(record[0]);
  // The reader starts after the type byte, which is why the expected byte count below is one less
  // than the record's size.
  PacketReader reader(std::span<const uint8_t>(record.data() + 1, record.size() - 1));
  event.Receive(reader);
  EXPECT_FALSE(reader.HasFailedReads());
  // Reading too little is as wrong as reading too much: leftover bytes mean that writer and reader
  // disagree on the layout.
  EXPECT_EQ(reader.GetBytesRead(), record.size() - 1) << "trailing bytes";
  return event;
}

// Keeps the order of the records and skips other types, so a test can compare whole conversations
// without caring what else the frame produced.
std::vector<std::string> ChatLines(const std::vector<std::vector<uint8_t>>& records) {
  std::vector<std::string> lines;
  for (const auto& r : records)
    if (!r.empty() && r[0] == static_cast<uint8_t>(EventType::ChatMessage))
      lines.push_back(Read<VantrelSync::EventChatMessage>(r).message);
  return lines;
}

// Returns copies in their original order; empty records are skipped because they have no type byte
// to look at.
std::vector<std::vector<uint8_t>> OfType(const std::vector<std::vector<uint8_t>>& records, EventType type) {
  std::vector<std::vector<uint8_t>> found;
  for (const auto& r : records)
    if (!r.empty() && r[0] == static_cast<uint8_t>(type)) found.push_back(r);
  return found;
}

// Joins the errors into one string, so that comparing it with an empty one prints the offending
// lines when a test fails.
std::string ErrorLines(const engine::LogCapture& capture) {
  std::string errors;
  for (const engine::LogLine& line : capture.lines())
    if (line.level == LogLevel::Error) errors += line.text + "\n";
  return errors;
}

// Gives each test a world of its own, with helpers that go through the public calls a server would
// use: load, step, client events, and taking the queued records. Taking empties a queue, so tests
// often take and drop the records of their preparation before the action they examine.
class ServerWorldTest : public ::testing::Test {
 protected:
  void Load(int maxPlayers = 4) {
    std::string error;
    // The third argument is the frame rate that kDt is derived from. Change both together, or the
    // times and distances expected by the tests no longer hold.
    ASSERT_TRUE(world.Load("DemoWorld", maxPlayers, 25, error)) << error;
    ASSERT_EQ(ErrorLines(log), "");
  }

  // Looks up the hash of the full path in the registry's static map. An unregistered path gives
  // -1, which tests use to prove absence.
  static int16_t Id(const std::string& path) {
    const auto found = SceneState::mapRegisteredHashes.find(NameHash(path));
    return found == SceneState::mapRegisteredHashes.end() ? int16_t{-1} : found->second;
  }

  // Returns a copy of the object's state at this moment, so it has to be fetched again after a
  // step. A free avatar slot gives nullopt although its id is registered.
  std::optional<WorldObjectState> Object(int16_t id) const {
    for (const WorldObjectState& o : world.Objects())
      if (o.id == id) return o;
    return std::nullopt;
  }

  void Steps(int count) {
    // Leaves the queued records in place; use StepAndCollect when they matter.
    for (int i = 0; i < count; ++i) world.Step(kDt);
  }

  // Every record of `count` frames.
  std::vector<std::vector<uint8_t>> StepAndCollect(int count) {
    std::vector<std::vector<uint8_t>> all;
    for (int i = 0; i < count; ++i) {
      world.Step(kDt);
      // Taken after every step, so the collected records keep frame order and nothing stays queued
      // afterwards.
      for (auto& r : world.TakeFrameEvents()) all.push_back(std::move(r));
    }
    return all;
  }

  void Send(uint64_t player, const VantrelSync::SceneEvent& e) { world.OnClientEvent(player, e); }
  void Nickname(uint64_t player, const std::string& name) {
    VantrelSync::EventNickname e;
    e.nickname = name;
    Send(player, e);
  }
  void Action(uint64_t player, const std::string& text) {
    VantrelSync::EventClientUIAction e;
    e.action = text;
    Send(player, e);
  }

  // Declared before the world, so it captures the loading and is still there while the world is
  // destroyed.
  engine::LogCapture log;
  ServerWorld world;
};

// ---------------------------------------------------------------------------------------------------
// Loading and the registry

TEST_F(ServerWorldTest, LoadsTheWorldWithEveryObjectsHashInIdOrder) {
  Load(4);
  const std::vector<int32_t>& moving = world.MovingNameHashes();
  ASSERT_EQ(moving.size(), static_cast<size_t>(SceneState::movingObjectsCount));
  // The index in the list is the object's id, so the ids must run from 0 without gaps and each
  // position must hold the hash of that object's path.
  for (size_t id = 0; id < moving.size(); ++id) {
    const engine::GameObject* object = SceneState::GetGameObject(static_cast<int16_t>(id));
    ASSERT_NE(object, nullptr) << id;
    EXPECT_EQ(moving[id], NameHash(SceneState::GetFullNamePath(object))) << SceneState::GetFullNamePath(object);
  }
  const std::vector<int32_t>& stationary = world.StationaryNameHashes();
  ASSERT_FALSE(stationary.empty());
  EXPECT_EQ(stationary[0], NameHash("Fountain/Spout"));

  // The world scene, the props scene, the ball pool and one slot per player, all under their paths.
  for (const char* path : {"Platform", "Dancer", "Props/Walker_0", "Props/Walker_1", "Props/Spinner_0",
                           "Props/Pulser_0", "Balls/Ball_0", "Balls/Ball_2", "Player_1", "Player_4"})
    EXPECT_GE(Id(path), 0) << path;
  // The slots end at the player limit: with four players there is a Player_4 but no Player_5.
  EXPECT_EQ(Id("Player_5"), -1);
  EXPECT_EQ(world.maxPlayers(), 4);
  EXPECT_EQ(world.playerCount(), 0);
}

TEST_F(ServerWorldTest, PersistentEventsDescribeTheScenesPoolsAndSlotsInOrder) {
  Load(2);
  const auto records = world.PersistentEvents();
  // Each record is reduced to a short word or two, so that one comparison checks both content and
  // order.
  std::vector<std::string> summary;
  for (const auto& r : records) {
    ASSERT_FALSE(r.empty());
    switch (static_cast<EventType>(r[0])) {
      case EventType::LoadScene: summary.push_back("load " + Read<VantrelSync::EventLoadScene>(r).scene_name); break;
      case EventType::WorldSize: summary.push_back("size"); break;
      case EventType::InstantiatePrefabPool: {
        const auto pool = Read<VantrelSync::EventInstantiatePrefabPool>(r);
        summary.push_back("pool " + pool.prefab + " " + std::to_string(pool.count));
        break;
      }
      case EventType::InstantiatePrefab: {
        const auto one = Read<VantrelSync::EventInstantiatePrefab>(r);
        summary.push_back("make " + one.prefab + " " + one.name);
        break;
      }
      case EventType::Material: {
        const auto material = Read<VantrelSync::EventMaterial>(r);
        // The record carries an id and no path, so it is resolved against the registry of this
        // very world.
        EXPECT_EQ(material.obj_id, Id("Platform"));
        summary.push_back("material " + std::to_string(material.material_id));
        break;
      }
      // A record of another type fails the test by name instead of being dropped from the summary.
      default: ADD_FAILURE() << VantrelSync::EventTypeName(r[0]);
    }
  }
  // Order matters to a client replaying these: the scenes, the pool and the slots come before the
  // material record, which refers to an object by its id.
  EXPECT_EQ(summary, (std::vector<std::string>{"load DemoWorld", "load DemoWorldProps", "size", "pool Ball 3",
                                               "make Player Player_1", "make Player Player_2", "material 1"}));
}

TEST_F(ServerWorldTest, RefusesWorldsItCannotBuild) {
  // The last three numbers of the settings are the player limit, the frame rate and the count of
  // extra objects. errorPart has to occur in the message, so a refusal for the wrong reason does
  // not pass.
  struct Case {
    const char* name;
    WorldSettings settings;
    const char* errorPart;
  };
  const Case cases[] = {
      {"unknown scene", {"NoSuchWorld", {}, 4, 25, 0}, "no scene named 'NoSuchWorld'"},
      {"path out of the resources", {"../scenes/DemoWorld", {}, 4, 25, 0}, "no scene named"},
      {"no frame rate", {"DemoWorld", {}, 4, 0, 0}, "frame rate"},
      {"more players than ids", {"DemoWorld", {}, 5000, 25, 0}, "players"},
      {"objects beyond the last moving id", {"DemoWorld", {}, 64, 25, 4090}, "could not be created and registered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each refusal in a fresh child: a failed load leaves the process's one engine behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ServerWorld w;
      std::string error;
      const bool ok = w.Load(c.settings, error);
      // The exit code is the child's one way to report. _exit skips the exit handlers and static
      // destructors inherited from the parent, which would otherwise run a second time here.
      _exit(!ok && error.find(c.errorPart) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal did not exit normally, so a crash during the load counts as a
    // failure too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST_F(ServerWorldTest, ExtraObjectsFillTheRegistryForLargeWorlds) {
  WorldSettings settings;
  settings.maxPlayers = 64;
  settings.extraObjects = 4000;
  std::string error;
  ASSERT_TRUE(world.Load(settings, error)) << error;
  // The slots are registered last. With N moving objects and 64 slots they hold the ids N - 64 to
  // N - 1, so the last of the 4000 crates, numbered from 0, must have id N - 65.
  EXPECT_EQ(Id("Crates/Crate_3999"), SceneState::movingObjectsCount - 1 - 64);
  EXPECT_LE(SceneState::movingObjectsCount, SceneState::maxMovingObjects);
  EXPECT_EQ(world.Objects().size(), static_cast<size_t>(SceneState::movingObjectsCount - 64));  // slots are free
}

// ---------------------------------------------------------------------------------------------------
// The handshake content through the client's own code

// Stage messages of the world's handshake for one player, made in a child process so that this process
// can run a client afterwards: the server's registry and the client's share statics.
std::vector<std::vector<uint8_t>> HandshakeFromChild(int batchSize) {
  // The messages travel through a pipe, each as a 32-bit size followed by its bytes. Both ends are
  // the same program on the same machine, so the size needs no byte order conversion.
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    ServerWorld w;
    std::string error;
    // Different exit codes tell the failing step apart: 2 for the load, 3 for joining, 4 for
    // writing. The parent prints the raw wait status, in which Linux shows exit code 2 as 512.
    if (!w.Load("DemoWorld", 3, 25, error)) _exit(2);
    w.Step(kDt);
    if (!w.JoinAsPlayer(kAnn)) _exit(3);
    // A nickname is set so that the nickname stage has something to carry; the client test later
    // looks for it on the avatar's tag.
    VantrelSync::EventNickname nickname;
    nickname.nickname = "Ann";
    w.OnClientEvent(kAnn, nickname);
    devserver::HandshakeContent content;
    content.movingNameHashes = w.MovingNameHashes();
    content.stationaryNameHashes = w.StationaryNameHashes();
    content.persistentEvents = w.PersistentEvents();
    content.avatarEvent = w.AvatarEvent(kAnn, 1, false);
    content.lastAnimations = w.LastAnimations();
    content.nicknames = w.Nicknames();
    // Stages are encoded in ascending order and written as they come, so the parent can replay the
    // messages in the order a client would get them.
    for (int stage = 0; stage <= 5; ++stage)
      for (const auto& message : devserver::EncodeStage(static_cast<HandshakeStage>(stage), content, batchSize)) {
        const auto size = static_cast<uint32_t>(message.size());
        if (write(fds[1], &size, sizeof size) != sizeof size) _exit(4);
        if (write(fds[1], message.data(), message.size()) != static_cast<ssize_t>(message.size())) _exit(4);
      }
    // Leaves at once, so the child does not carry on with the parent's tests. Its end of the pipe
    // closes with it.
    _exit(0);
  }
  // The parent must give up its copy of the write end. Otherwise the pipe would keep a writer
  // after the child is gone, and the read loop below would wait forever.
  close(fds[1]);
  std::vector<std::vector<uint8_t>> messages;
  uint32_t size = 0;
  // Ends at the end of the pipe, when read returns 0 instead of a whole size.
  while (read(fds[0], &size, sizeof size) == sizeof size) {
    std::vector<uint8_t> message(size);
    size_t got = 0;
    // A pipe may deliver fewer bytes than asked for, so a large message is put together from
    // several reads.
    while (got < size) {
      const ssize_t n = read(fds[0], message.data() + got, size - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    messages.push_back(std::move(message));
  }
  close(fds[0]);
  int status = 0;
  // The child is waited for after the pipe has been drained. Waiting first could block both sides,
  // because a child with more data than the pipe holds cannot finish writing.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return messages;
}

// A client in this process (no server world here) runs the server's handshake and must find every
// object of the server's lists under the server's id. The engine comes after the fork: the child makes
// its own. Small batches a frame apart, and large batches all read in one frame as a client does with
// messages that arrived back to back: the pools then run before the world scene (and its template list)
// has loaded.
struct HandshakeDelivery {
  // Passed to EncodeStage as its batch size.
  int batchSize;
  // Whether the engine runs a frame after each message. If not, all messages are received before
  // the first frame.
  bool framePerMessage;
};

class ServerWorldClientTest : public ::testing::TestWithParam<HandshakeDelivery> {};

// The two deliveries are the extremes: small batches with a frame after each message, and large
// ones with no frame in between.
INSTANTIATE_TEST_SUITE_P(Deliveries, ServerWorldClientTest,
                         ::testing::Values(HandshakeDelivery{3, true}, HandshakeDelivery{64, false}));

TEST_P(ServerWorldClientTest, AClientRunningTheHandshakeRegistersEveryObjectUnderTheServersId) {
  const auto messages = HandshakeFromChild(GetParam().batchSize);
  // Stages 0 to 5 make six, and at least that many messages are required, so a handshake cut short
  // by a failing child is not replayed.
  ASSERT_GE(messages.size(), 6u);

  engine::LogCapture log;
  auto clockOwner = std::make_unique<engine::ManualClock>();
  // The engine takes ownership of the clock in the next statement. The object itself does not
  // move, so this reference stays good for as long as the engine lives.
  engine::ManualClock& clock = *clockOwner;
  engine::Engine engineInstance(std::move(clockOwner));
  const auto frame = [&] {
    clock.Advance(1.0 / 60);
    engineInstance.Tick();
  };
  // The registry and the receiver's state are static, so what earlier tests in this process left
  // there must go before the client starts.
  test_support::ResetReceiverStatics();
  engine::RegisterComponentTypes();
  RegisterGameTypes();
  // The same static registry serves both roles, and this process now plays the client.
  SceneState::isServer = false;
  ClientState cs;
  auto receiver = std::make_unique<SceneStateClient>(25, &cs, nullptr);
  SpawnRoot::root = engine::GameObject::Create("Client");
  for (const auto& message : messages) {
    PacketReader reader(std::span<const uint8_t>(message.data(), message.size()));
    // The receiver gets the bytes exactly as the child encoded them, without any help from the
    // server's objects.
    receiver->OnClientReceiveState(reader, true);
    if (GetParam().framePerMessage) frame();
  }
  // In the delivery without a frame for each message, these are the first frames the engine runs
  // at all, so whatever the messages left for a later frame has to complete here.
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(SceneState::mapServerIds.has_value());
  ASSERT_FALSE(SceneState::mapServerIds->empty());
  // Walks the server's own table of hash and id. Looking up by id and comparing the path's hash
  // catches both a missing object and two objects with swapped ids.
  for (const auto& [hash, id] : *SceneState::mapServerIds) {
    const engine::GameObject* object = SceneState::GetGameObject(id);
    ASSERT_NE(object, nullptr) << "server id " << id << " has no object on the client";
    EXPECT_EQ(NameHash(SceneState::GetFullNamePath(object)), hash) << SceneState::GetFullNamePath(object);
  }
  // The nickname stage wrote Ann's name on her avatar's tag.
  engine::Transform* tag = SpawnRoot::root->transform()->Find("Player_1/Overhead/Mount/Pivot/NameTag");
  ASSERT_NE(tag, nullptr);
  ASSERT_NE(tag->gameObject()->GetComponent<engine::WorldTextLabel>(), nullptr);
  EXPECT_EQ(tag->gameObject()->GetComponent<engine::WorldTextLabel>()->text(), "Ann");
  EXPECT_EQ(ErrorLines(log), "");
  // The receiver was given the address of cs, so it is released while cs and the engine still
  // exist.
  receiver.reset();
}

// Uses the same content as the child process above but passes it through the wire decoder, so no
// second process or client engine is needed here.
TEST_F(ServerWorldTest, HandshakeAndAStateOfEventsDecodeInTheClientsReceiver) {
  Load(2);
  ASSERT_TRUE(world.JoinAsPlayer(kAnn));
  devserver::HandshakeContent content;
  content.movingNameHashes = world.MovingNameHashes();
  content.stationaryNameHashes = world.StationaryNameHashes();
  content.persistentEvents = world.PersistentEvents();
  content.avatarEvent = world.AvatarEvent(kAnn, 1, false);
  content.lastAnimations = world.LastAnimations();
  content.nicknames = world.Nicknames();
  std::vector<std::vector<uint8_t>> packets;
  for (int stage = 0; stage <= 5; ++stage)
    for (auto& m : devserver::EncodeStage(static_cast<HandshakeStage>(stage), content, 8)) packets.push_back(m);

  devserver::test::WireDecoderOptions options;
  // The packets are handshake stages and not ordinary states, so the decoder has to be told.
  options.handshake = true;
  const auto decoded = devserver::test::WireDecoder::Decode(packets, options);
  ASSERT_EQ(decoded.size(), packets.size());
  std::vector<std::string> types;
  for (const auto& packet : decoded) {
    // A packet may lack the log field or have an empty one. Anything in it means that decoding
    // complained.
    EXPECT_FALSE(packet.contains("log") && !packet["log"].empty()) << packet.dump();
    if (packet.contains("events"))
      for (const auto& e : packet["events"]) types.push_back(e["type"].get<std::string>());
  }
  ASSERT_GE(types.size(), 5u);
  // The decoded order has to begin like the list in
  // PersistentEventsDescribeTheScenesPoolsAndSlotsInOrder.
  EXPECT_EQ(types[0], "LoadScene");
  EXPECT_EQ(types[1], "LoadScene");
  EXPECT_EQ(types[2], "WorldSize");
  EXPECT_EQ(types[3], "InstantiatePrefabPool");
  // The avatar stage names Ann's slot.
  bool sawAvatar = false;
  for (const auto& packet : decoded)
    if (packet.contains("events"))
      for (const auto& e : packet["events"])
        if (e["type"] == "Avatar") {
          sawAvatar = true;
          EXPECT_EQ(e["avatarID"].get<int>(), *world.AvatarOf(kAnn));
          // The id is compared as decimal text, which is how the decoder's JSON carries this
          // 64-bit value.
          EXPECT_EQ(e["playerID"].get<std::string>(), std::to_string(kAnn));
        }
  EXPECT_TRUE(sawAvatar);
}

// ---------------------------------------------------------------------------------------------------
// Demo props

TEST(PatrolTest, WalksItsLoopAtItsSpeedFacingTheWayItGoes) {
  // A 6 x 6 square walked at 2 m/s: 12 s round.
  const devserver::world::Patrol patrol({{0, 1, 0}, {6, 1, 0}, {6, 1, 6}, {0, 1, 6}}, 2);
  // A time in seconds with the position and the horizontal direction expected at that time.
  struct Case {
    double t;
    Vector3 position;
    Vector3 facing;
  };
  // At 7.5 s the walker has gone 15 m: two sides of 6 m and 3 m of the third, from (6,1,6) towards
  // x = 0, so it stands at x = 3 and faces -x. At a corner it already faces along the next side.
  // At 25.5 s two rounds of 12 s are over, so the pose equals that at 1.5 s.
  const Case cases[] = {
      {0, {0, 1, 0}, {1, 0, 0}},    {1.5, {3, 1, 0}, {1, 0, 0}}, {3, {6, 1, 0}, {0, 0, 1}},
      {7.5, {3, 1, 6}, {-1, 0, 0}}, {11, {0, 1, 2}, {0, 0, -1}}, {12, {0, 1, 0}, {1, 0, 0}},
      {25.5, {3, 1, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    const devserver::world::Pose pose = patrol.At(c.t);
    EXPECT_NEAR(Vector3::Distance(pose.position, c.position), 0, 1e-4f);
    // Compares directions and not quaternions, since a rotation and its negated quaternion turn a
    // vector the same way.
    EXPECT_NEAR(Vector3::Distance(pose.rotation * Vector3::forward(), c.facing), 0, 1e-4f);
  }
}

TEST(EventCycleTest, ReportsEachStepOnceAndTheLatestAfterAGap) {
  // Three values, 2 seconds each, so the step is the time divided by 2, rounded down. At 9 s that
  // is step 4, and 4 modulo 3 selects index 1, the value 20.
  devserver::world::EventCycle cycle({10, 20, 30}, 2);
  EXPECT_EQ(cycle.current(), std::nullopt);
  EXPECT_EQ(cycle.Advance(0), 10);
  EXPECT_EQ(cycle.Advance(1.9), std::nullopt);
  EXPECT_EQ(cycle.Advance(2), 20);
  EXPECT_EQ(cycle.Advance(2.5), std::nullopt);
  EXPECT_EQ(cycle.Advance(9), 20);  // steps 3 and 4 at once: only the latest, step 4
  EXPECT_EQ(cycle.current(), 20);
  // After a restart the first step is reported again, even though the time given goes back from 9
  // to 0.
  cycle.Restart();
  EXPECT_EQ(cycle.Advance(0), 10);
}

TEST_F(ServerWorldTest, WalkersMoveAndStayOnTheirPatrol) {
  Load();
  const int16_t id = Id("Props/Walker_1");
  // Walker_1 patrols the rectangle x 12..18, z -5..5 at y 1.
  const auto onPatrol = [](const Vector3& p) {
    const bool onX = std::abs(p.x - 12) < 1e-3f || std::abs(p.x - 18) < 1e-3f;
    const bool onZ = std::abs(p.z - 5) < 1e-3f || std::abs(p.z + 5) < 1e-3f;
    const bool inside = p.x > 12 - 1e-3f && p.x < 18 + 1e-3f && p.z > -5 - 1e-3f && p.z < 5 + 1e-3f;
    return inside && (onX || onZ) && std::abs(p.y - 1) < 1e-3f;
  };
  ASSERT_TRUE(Object(id));
  const Vector3 start = Object(id)->position;
  float travelled = 0;
  Vector3 last = start;
  for (int frame = 0; frame < 250; ++frame) {
    world.Step(kDt);
    const auto walker = Object(id);
    ASSERT_TRUE(walker);
    ASSERT_TRUE(onPatrol(walker->position)) << frame << ": " << walker->position.x << "," << walker->position.z;
    EXPECT_TRUE(walker->yawOnly);
    // Adds straight distances between frames. A step is 0.08 m, and one that rounds a right-angled
    // corner measures down to about 0.057 m, so up to 0.023 m is lost at a corner. That is why the
    // total is compared with some tolerance.
    travelled += Vector3::Distance(last, walker->position);
    last = walker->position;
  }
  // 10 s at 2 m/s, turning corners on the way.
  EXPECT_NEAR(travelled, 20, 0.05f);
  EXPECT_EQ(world.frame(), 250);
}

TEST_F(ServerWorldTest, SpinnersTurnPulsersScaleAndBallsCircle) {
  Load();
  // Dereferences without a check, so the paths used here must exist and be in the world.
  const auto before = [&](const char* path) { return *Object(Id(path)); };
  const WorldObjectState spinner0 = before("Props/Spinner_0"), pulser0 = before("Props/Pulser_0"),
                         ball0 = before("Balls/Ball_0");
  Steps(25);  // one second
  const WorldObjectState spinner = *Object(Id("Props/Spinner_0"));
  // The expected 90 degrees after one second is the plan's speed. Quaternion::Angle gives the size
  // of a turn without its direction.
  EXPECT_NEAR(Quaternion::Angle(spinner0.rotation, spinner.rotation), 90, 0.1f);
  EXPECT_EQ(spinner.position, spinner0.position);
  EXPECT_TRUE(spinner.yawOnly);
  EXPECT_FALSE(Object(Id("Props/Spinner_1"))->yawOnly);  // turns about x

  const WorldObjectState pulser = *Object(Id("Props/Pulser_0"));
  EXPECT_TRUE(pulser.scalable);
  EXPECT_TRUE(pulser.neverCull);
  EXPECT_EQ(pulser0.scale, 1.125f);  // the middle of 0.75..1.5 at the start
  // Over one 2 s period it reaches both ends and never leaves them.
  float smallest = pulser.scale, largest = pulser.scale;
  // 50 steps of 0.04 s cover one whole period, so the extremes show up wherever in the period the
  // loop begins.
  for (int i = 0; i < 50; ++i) {
    world.Step(kDt);
    const float s = Object(Id("Props/Pulser_0"))->scale;
    smallest = std::min(smallest, s);
    largest = std::max(largest, s);
  }
  EXPECT_GE(smallest, 0.75f - 1e-5f);
  // Sampling every 0.04 s can step over the exact turning point, so coming within 0.01 of the end
  // is enough, while the line above forbids going past it.
  EXPECT_LT(smallest, 0.76f);
  EXPECT_LE(largest, 1.5f + 1e-5f);
  EXPECT_GT(largest, 1.49f);

  const WorldObjectState ball = *Object(Id("Balls/Ball_0"));
  const Vector3 center{0, 1, 10};
  // Measures distance on the ground by setting both heights to 0, so the radius check is not
  // affected by how high the ball is.
  const auto flat = [&](const Vector3& p) { return Vector3::Distance({p.x, 0, p.z}, {center.x, 0, center.z}); };
  EXPECT_NEAR(flat(ball0.position), 4, 1e-4f);
  EXPECT_NEAR(flat(ball.position), 4, 1e-4f);
  // The radius alone would also be right for a ball that stands still, so it must have moved as
  // well.
  EXPECT_GT(Vector3::Distance(ball.position, ball0.position), 1);
}

TEST_F(ServerWorldTest, PeriodicAnimationSoundAndMaterialGoOutOnTheirBeat) {
  Load();
  const int16_t dancer = Id("Dancer"), spout = Id("Fountain/Spout"), platform = Id("Platform");
  // The starting state is recorded, not broadcast.
  EXPECT_TRUE(world.TakeFrameEvents().empty());
  ASSERT_EQ(world.LastAnimations().size(), 1u);
  EXPECT_EQ(Read<VantrelSync::EventAnim>(world.LastAnimations()[0]).anim_id, 0);

  // 151 frames make 6.04 s. The extra frame puts the beat at 6 s clearly inside the window.
  const auto records = StepAndCollect(25 * 6 + 1);  // just past six seconds
  std::vector<int> anims, materials, clips;
  for (const auto& r : OfType(records, EventType::Anim)) {
    // Each record must name the object that the plan drives, so a beat sent for the wrong object
    // fails even with the right value.
    const auto e = Read<VantrelSync::EventAnim>(r);
    EXPECT_EQ(e.obj_id, dancer);
    anims.push_back(e.anim_id);
  }
  for (const auto& r : OfType(records, EventType::Material)) {
    const auto e = Read<VantrelSync::EventMaterial>(r);
    EXPECT_EQ(e.obj_id, platform);
    materials.push_back(e.material_id);
  }
  for (const auto& r : OfType(records, EventType::Sound)) {
    const auto e = Read<VantrelSync::EventSound>(r);
    EXPECT_EQ(e.obj_id, spout);
    clips.push_back(e.clip_id);
  }
  EXPECT_EQ(anims, (std::vector<int>{1, 2}));   // at 3 s and 6 s
  EXPECT_EQ(materials, (std::vector<int>{2}));  // at 4 s
  EXPECT_EQ(clips, (std::vector<int>{1}));      // at 6 s (the first step, at load, is silent)
  // The stored animation follows the broadcasts, so someone who joins now starts with the dancer's
  // current one and not with the one from the load.
  EXPECT_EQ(Read<VantrelSync::EventAnim>(world.LastAnimations()[0]).anim_id, 2);
  // A late joiner gets the platform's current material with the persistent events.
  EXPECT_EQ(Read<VantrelSync::EventMaterial>(world.PersistentEvents().back()).material_id, 2);
}

// ---------------------------------------------------------------------------------------------------
// Players

TEST_F(ServerWorldTest, SlotsAreTakenUpToMaxPlayersAndFreedOnLeave) {
  // Two slots for three players, so the third must first be refused and then get the slot that was
  // freed.
  Load(2);
  const auto ann = world.JoinAsPlayer(kAnn);
  const auto bob = world.JoinAsPlayer(kBob);
  ASSERT_TRUE(ann && bob);
  EXPECT_NE(*ann, *bob);
  // Joining twice must not use up a second slot, or one player could fill the world.
  EXPECT_EQ(world.JoinAsPlayer(kAnn), ann);  // joining again keeps the slot
  EXPECT_EQ(world.JoinAsPlayer(kCid), std::nullopt);
  EXPECT_EQ(world.playerCount(), 2);
  EXPECT_TRUE(Object(*ann));
  EXPECT_TRUE(Object(*ann)->yawOnly);

  // The slot object stays registered, but it is no longer listed among the world's objects.
  world.Leave(kAnn);
  EXPECT_EQ(world.AvatarOf(kAnn), std::nullopt);
  EXPECT_FALSE(Object(*ann)) << "a free slot is not in the world";
  // Cid gets the same id that Ann had, so the id belongs to the slot and not to the player.
  EXPECT_EQ(world.JoinAsPlayer(kCid), ann);
  EXPECT_EQ(world.playerCount(), 2);
  // The slot jumped to its spawn point for each new holder: the clients must not glide it there.
  EXPECT_EQ(world.TakeReplacedIds(), (std::vector<int16_t>{std::min(*ann, *bob), std::max(*ann, *bob)}));
  // Taking the list clears it. Ann's slot was placed twice, for her and for Cid, yet it is
  // expected once, with the ids in ascending order.
  EXPECT_TRUE(world.TakeReplacedIds().empty());
}

TEST_F(ServerWorldTest, AvatarEventNamesTheSlotOrPlacesTheSpectatorCamera) {
  Load(2);
  const int16_t ann = *world.JoinAsPlayer(kAnn);
  const auto player = Read<VantrelSync::EventAvatar>(world.AvatarEvent(kAnn, 5, false));
  EXPECT_EQ(player.avatarID, ann);
  EXPECT_EQ(player.clientID, 5);
  EXPECT_EQ(player.playerID, kAnn);
  EXPECT_EQ(player.clientUIMode, static_cast<uint8_t>(ClientUIMode::Alive));
  // The position in the event has to agree with the avatar's own, so the client's view starts
  // where the avatar stands.
  EXPECT_EQ(player.pos, Object(ann)->position);

  for (bool asSpectator : {true, false}) {
    SCOPED_TRACE(asSpectator);
    // Kann still holds a slot here, so the flag has to override it, while Bob reaches the same
    // result without the flag.
    const uint64_t who = asSpectator ? kAnn : kBob;  // a forced spectator, and one without a slot
    const auto spectator = Read<VantrelSync::EventAvatar>(world.AvatarEvent(who, 6, asSpectator));
    // An avatar id of -1 means that the client controls no avatar and uses the position and
    // rotation as a camera.
    EXPECT_EQ(spectator.avatarID, -1);
    EXPECT_EQ(spectator.clientUIMode, static_cast<uint8_t>(ClientUIMode::Spectating));
    EXPECT_EQ(spectator.pos, Vector3(0, 15, -30));
    // Looking at the middle of the world.
    const Vector3 look = spectator.rot * Vector3::forward();
    EXPECT_NEAR(Vector3::Distance(look, (Vector3(0, 0, 0) - spectator.pos).normalized()), 0, 1e-3f);
  }
}

TEST_F(ServerWorldTest, InputWalksTheAvatarRelativeToTheCameraHeadingOnTheGround) {
  Load(1);
  const int16_t id = *world.JoinAsPlayer(kAnn);
  struct Case {
    const char* name;
    Quaternion camera;
    engine::Vector2 stick;
    Vector3 direction;
  };
  // Only the camera's heading counts. A yaw of 90 degrees turns +z into +x, so pushing forward
  // walks along +x and pushing right walks along -z. Looking 60 degrees down must not slow the
  // walk, and the stick at (1, 1), about 1.41 long, must not speed it up.
  const Case cases[] = {
      {"forward, camera north", Quaternion::identity(), {0, 1}, {0, 0, 1}},
      {"forward, camera east", Quaternion::Euler(0, 90, 0), {0, 1}, {1, 0, 0}},
      {"right, camera east", Quaternion::Euler(0, 90, 0), {1, 0}, {0, 0, -1}},
      {"back, camera south", Quaternion::Euler(0, 180, 0), {0, -1}, {0, 0, 1}},
      {"forward, camera east looking down", Quaternion::Euler(60, 90, 0), {0, 1}, {1, 0, 0}},
      {"diagonal at full stick is no faster", Quaternion::identity(), {1, 1}, Vector3(1, 0, 1).normalized()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the avatar back on its spawn point, so that the cases do not add up and reach the edge
    // of the world.
    world.RestartRound();
    const Vector3 start = Object(id)->position;
    InputState input;
    input.movement = c.stick;
    // 25 inputs of 0.04 s each are one second of walking. No world step is needed, because the
    // input moves the avatar directly.
    for (int i = 0; i < 25; ++i) world.ApplyInput(kAnn, input, c.camera, kDt);
    const WorldObjectState avatar = *Object(id);
    const Vector3 moved = avatar.position - start;
    EXPECT_NEAR(Vector3::Distance(moved, c.direction * 3.0f), 0, 1e-3f);  // one second at 3 m/s
    EXPECT_EQ(avatar.position.y, start.y);
    // The avatar turns towards the way it walks, which is not necessarily where the camera looks.
    EXPECT_NEAR(Vector3::Distance(avatar.rotation * Vector3::forward(), c.direction), 0, 1e-3f);
  }

  // Unusable input leaves the avatar where it is; the world's edge stops it.
  world.RestartRound();
  const Vector3 start = Object(id)->position;
  InputState input;
  // One component that is not a number makes the whole input unusable; the valid 1 beside it must
  // not move the avatar either.
  input.movement = {NAN, 1};
  world.ApplyInput(kAnn, input, Quaternion::identity(), kDt);
  EXPECT_EQ(Object(id)->position, start);
  input.movement = {0, 1};
  // 1000 seconds at 3 m/s would be 3000 m, so the walk is certain to reach the edge, and the
  // avatar must stop exactly on it.
  world.ApplyInput(kAnn, input, Quaternion::identity(), 1000);
  EXPECT_EQ(Object(id)->position.z, 50);
  // Spectators have nothing to move.
  world.ApplyInput(kBob, input, Quaternion::identity(), kDt);
}

TEST_F(ServerWorldTest, WalkingAndStoppingSwitchTheAvatarsAnimation) {
  Load(1);
  const int16_t id = *world.JoinAsPlayer(kAnn);
  // Drops the records made by joining, so those collected below come from the inputs alone.
  world.TakeFrameEvents();
  InputState input;
  input.movement = {0, 1};
  world.ApplyInput(kAnn, input, Quaternion::identity(), kDt);
  // A second input in the same direction must not repeat the animation record; the expected list
  // holds a single 1 for both.
  world.ApplyInput(kAnn, input, Quaternion::identity(), kDt);
  input.movement = {0, 0};
  world.ApplyInput(kAnn, input, Quaternion::identity(), kDt);
  std::vector<int> anims;
  for (const auto& r : OfType(world.TakeFrameEvents(), EventType::Anim)) {
    const auto e = Read<VantrelSync::EventAnim>(r);
    EXPECT_EQ(e.obj_id, id);
    anims.push_back(e.anim_id);
  }
  EXPECT_EQ(anims, (std::vector<int>{1, 0}));  // Player's parameters: Idle, Walk, Run, Jump
}

// ---------------------------------------------------------------------------------------------------
// Client events

TEST_F(ServerWorldTest, ChatIsRelayedToEveryoneWithTheSendersName) {
  Load(2);
  world.JoinAsPlayer(kAnn);
  Nickname(kAnn, "Ann");
  // Drops the records of joining and naming, which would otherwise mix with the first case.
  world.TakeFrameEvents();
  struct Case {
    uint64_t from;
    std::string message;
    std::vector<std::string> broadcast;
  };
  // The limit applies to the whole line of 255 bytes, name included: the prefix "Ann: " takes 5,
  // which leaves 250 for the message.
  const std::string longText(300, 'x');
  const Case cases[] = {
      {kAnn, "hello", {"Ann: hello"}},
      {kBob, "hi", {"Guest: hi"}},
      {kAnn, "", {}},  // an input of spaces only arrives empty: nothing to relay
      {kAnn, longText, {"Ann: " + longText.substr(0, 250)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 10));
    VantrelSync::EventChatMessage chat;
    chat.message = c.message;
    Send(c.from, chat);
    EXPECT_EQ(ChatLines(world.TakeFrameEvents()), c.broadcast);
  }
  // A multi-byte character at the cut is dropped whole, never halved.
  VantrelSync::EventChatMessage chat;
  chat.message = std::string(249, 'y') + "\xC3\xA9\xC3\xA9";  // "Ann: " + 249 + é at byte 254..255
  Send(kAnn, chat);
  const auto lines = ChatLines(world.TakeFrameEvents());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Ann: " + std::string(249, 'y'));
  // Text that is already valid comes back unchanged, so equality shows that the cut left no
  // partial character.
  EXPECT_EQ(VantrelSync::ToValidUtf8(lines[0]), lines[0]);

  world.Say("restarting soon");
  EXPECT_EQ(ChatLines(world.TakeFrameEvents()), (std::vector<std::string>{"Server: restarting soon"}));
}

TEST_F(ServerWorldTest, NicknamesAreKeptAnnouncedAndShownOnTheNameTag) {
  Load(2);
  // Sent before joining on purpose: the name must be stored for a player without a slot and then
  // be used in the announcement.
  Nickname(kAnn, "Ann");
  EXPECT_EQ(world.NicknameOf(kAnn), "Ann");
  world.JoinAsPlayer(kAnn);
  world.JoinAsPlayer(kBob);
  const auto joined = ChatLines(world.TakeFrameEvents());
  // Bob never sent a nickname, so the announcement falls back to the name of his slot.
  EXPECT_EQ(joined, (std::vector<std::string>{"Ann joined the game.", "Player_2 joined the game."}));
  Nickname(kAnn, "");  // ignored: a player keeps a name
  EXPECT_EQ(world.NicknameOf(kAnn), "Ann");

  // The handshake's nickname stage: one set-property record on each named player's tag text.
  const auto records = world.Nicknames();
  // Bob has a slot but no nickname, so there is no record for him.
  ASSERT_EQ(records.size(), 1u);
  const auto tag = Read<VantrelSync::EventComponentSetProperty>(records[0]);
  EXPECT_EQ(tag.property_hash, NameHash("text"));
  EXPECT_EQ(tag.value, "Ann");
  // The record addresses the tag by object id and component index. Both are resolved here, because
  // a wrong index would write the name into some other component.
  const engine::GameObject* tagObject = SceneState::GetGameObject(tag.obj_id);
  ASSERT_NE(tagObject, nullptr);
  EXPECT_EQ(SceneState::GetFullNamePath(tagObject), "Player_1/Overhead/Mount/Pivot/NameTag");
  EXPECT_EQ(tagObject->componentAt(tag.component_idx)->GetType().name(), "WorldTextLabel");

  // A new name goes out at once; leaving clears the tag for the next player of the slot.
  Nickname(kAnn, "Annie");
  auto live = OfType(world.TakeFrameEvents(), EventType::ComponentSetProperty);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(Read<VantrelSync::EventComponentSetProperty>(live[0]).value, "Annie");
  world.Leave(kAnn);
  EXPECT_EQ(world.NicknameOf(kAnn), "");
  const auto left = world.TakeFrameEvents();
  EXPECT_EQ(ChatLines(left), (std::vector<std::string>{"Annie left the game."}));
  live = OfType(left, EventType::ComponentSetProperty);
  // The empty value matters because the slot object is reused; without it the next holder would
  // walk around under Annie's name.
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(Read<VantrelSync::EventComponentSetProperty>(live[0]).value, "");
}

TEST_F(ServerWorldTest, JoinFollowAndAwayActionsOfTheInterface) {
  Load(1);
  // A spectator joins: it gets the slot and a fresh avatar event.
  Action(kAnn, "Join");
  const auto ann = world.AvatarOf(kAnn);
  ASSERT_TRUE(ann);
  // Each change pairs the player it is meant for with an avatar record; unlike the frame's records
  // it is addressed to one player.
  auto changes = world.TakeAvatarChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, kAnn);
  EXPECT_EQ(Read<VantrelSync::EventAvatar>(changes[0].second).avatarID, *ann);
  Action(kAnn, "Join");  // already playing: nothing new
  EXPECT_TRUE(world.TakeAvatarChanges().empty());

  // The server is full for the next one, who stays a spectator.
  Action(kBob, "Join");
  EXPECT_EQ(world.AvatarOf(kBob), std::nullopt);
  EXPECT_TRUE(world.TakeAvatarChanges().empty());

  // Following: only an occupied avatar's id, in plain decimal.
  for (const std::string bad : {"Follow", "Follow x", "Follow 9999", "Follow 1 ", "Follow -1", "Dance"}) {
    // The list covers a missing number, text, an id that no avatar holds, a trailing space, a sign
    // and an unknown verb. None of them may change Bob's view.
    Action(kBob, bad);
    EXPECT_TRUE(world.TakeAvatarChanges().empty()) << bad;
  }
  Action(kBob, "Follow " + std::to_string(*ann));
  changes = world.TakeAvatarChanges();
  ASSERT_EQ(changes.size(), 1u);
  const auto follow = Read<VantrelSync::EventAvatar>(changes[0].second);
  // Following leaves Bob a spectator: he gets no avatar, just a camera that is placed near the
  // target and turned towards it.
  EXPECT_EQ(follow.avatarID, -1);
  const Vector3 target = Object(*ann)->position;
  EXPECT_LT(Vector3::Distance(follow.pos, target), 8);
  EXPECT_NEAR(Vector3::Distance(follow.rot * Vector3::forward(), (target - follow.pos).normalized()), 0, 1e-3f);
  // When the followed player leaves, the follower goes back to the overview.
  world.Leave(kAnn);
  // Bob did nothing himself, so the world has to remember whom he follows in order to send him
  // this change.
  changes = world.TakeAvatarChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, kBob);
  EXPECT_EQ(Read<VantrelSync::EventAvatar>(changes[0].second).pos, Vector3(0, 15, -30));

  VantrelSync::EventPlayerState away;
  away.state = 1;
  Send(kBob, away);
  EXPECT_TRUE(world.IsAway(kBob));
  // Sent while Bob is away, so that ignoring the value can be told apart from treating it as being
  // back.
  away.state = 7;  // not a state: ignored
  Send(kBob, away);
  EXPECT_TRUE(world.IsAway(kBob));
  away.state = 0;
  Send(kBob, away);
  EXPECT_FALSE(world.IsAway(kBob));
}

// ---------------------------------------------------------------------------------------------------
// Rounds and time

TEST_F(ServerWorldTest, RestartRoundResetsTheFrameCountAndPutsTheWorldBack) {
  Load(1);
  const int16_t walker = Id("Props/Walker_0");
  const Vector3 walkerStart = Object(walker)->position;
  const int16_t ann = *world.JoinAsPlayer(kAnn);
  const Vector3 annStart = Object(ann)->position;
  InputState input;
  input.movement = {0, 1};
  // A single input of one second moves the avatar away from its spawn point, so the reset below
  // has something to undo.
  world.ApplyInput(kAnn, input, Quaternion::identity(), 1);
  Steps(100);
  // Both queues are emptied, so what is taken after the restart was caused by the restart.
  world.TakeFrameEvents();
  world.TakeReplacedIds();
  ASSERT_NE(Object(walker)->position, walkerStart);

  world.RestartRound();
  const std::vector<int16_t> replaced = world.TakeReplacedIds();
  // Clients have to place these objects at once instead of gliding them across the world, so none
  // of the live ones may be missing.
  EXPECT_EQ(replaced.size(), world.Objects().size()) << "every live object jumped back to its start";
  EXPECT_TRUE(std::find(replaced.begin(), replaced.end(), walker) != replaced.end());
  EXPECT_EQ(world.frame(), 0);
  EXPECT_EQ(Object(walker)->position, walkerStart);
  EXPECT_EQ(Object(ann)->position, annStart);
  const auto records = world.TakeFrameEvents();
  ASSERT_GE(records.size(), 2u);
  // The reset record is a lone type byte and must come first, so that what follows already belongs
  // to the new frame count.
  EXPECT_EQ(records[0], (std::vector<uint8_t>{static_cast<uint8_t>(EventType::ResetFrameCount)}));
  // The clients' clocks start over with the frame count.
  EXPECT_EQ(records[1], (std::vector<uint8_t>{static_cast<uint8_t>(EventType::ResyncTime), 0}));
  // The cycles start over with the round.
  const auto materials = OfType(records, EventType::Material);
  // At load the starting material is recorded without a broadcast. Here it must be sent, since
  // connected clients may still show a later one.
  ASSERT_EQ(materials.size(), 1u);
  EXPECT_EQ(Read<VantrelSync::EventMaterial>(materials[0]).material_id, 1);
}

TEST_F(ServerWorldTest, ResyncTimeCarriesItsDelayWithinOneByte) {
  Load(0);
  // The delay travels in one byte, so values are limited and not wrapped: 1000 becomes 255, where
  // keeping the low byte would give 232, and -5 becomes 0.
  for (const auto& [asked, sent] : std::vector<std::pair<int, int>>{{0, 0}, {40, 40}, {255, 255}, {1000, 255}, {-5, 0}})
    EXPECT_EQ(Read<VantrelSync::EventResyncTime>(world.ResyncTimeEvent(asked)).delay_ms, sent) << asked;
}

// ---------------------------------------------------------------------------------------------------
// Deaths

// The ragdoll calls among the records, as "Method(args)", each checked to address the avatar's ragdoll.
std::vector<std::string> RagdollCalls(const std::vector<std::vector<uint8_t>>& records, int16_t avatar) {
  const engine::GameObject* object = SceneState::GetGameObject(avatar);
  // The index is worked out from the live object, so the check stays right if components are added
  // to the avatar. The avatar must have a ragdoll.
  const int ragdoll = object->IndexOf(object->GetComponent<VantrelSync::RagDoll>());
  std::vector<std::string> calls;
  for (const auto& r : records) {
    std::string args;
    int32_t hash = 0;
    // Calls without arguments have a record type of their own, so both types are read and brought
    // to the same form; other records are passed over.
    if (r[0] == static_cast<uint8_t>(EventType::ComponentInvokeMethod)) {
      const auto call = Read<VantrelSync::EventComponentInvokeMethod>(r);
      EXPECT_EQ(call.obj_id, avatar);
      EXPECT_EQ(call.component_idx, ragdoll);
      hash = call.method_hash;
    } else if (r[0] == static_cast<uint8_t>(EventType::ComponentInvokeMethodWithArgs)) {
      const auto call = Read<VantrelSync::EventComponentInvokeMethodWithArgs>(r);
      EXPECT_EQ(call.obj_id, avatar);
      EXPECT_EQ(call.component_idx, ragdoll);
      hash = call.method_hash;
      args = call.args;
    } else {
      continue;
    }
    // A hash cannot be turned back into a name, so the known names are hashed and compared. A
    // method missing from this list is left out of the result, so a new ragdoll call has to be
    // added here.
    for (const char* name : {"Die", "Resurrect", "ShootPlayer", "Teleport"})
      if (NameHash(name) == hash) calls.push_back(std::string(name) + "(" + args + ")");
  }
  return calls;
}

ClientUIMode ModeOf(const std::vector<uint8_t>& avatarRecord) {
  return static_cast<ClientUIMode>(Read<VantrelSync::EventAvatar>(avatarRecord).clientUIMode);
}

TEST_F(ServerWorldTest, TheSweeperKillsAPlayerItTouchesWhoGetsUpOnTheSpawnPointEightSecondsLater) {
  Load(2);
  const int16_t ann = *world.JoinAsPlayer(kAnn);
  engine::GameObject* avatar = SceneState::GetGameObject(ann);
  const Vector3 spawn = avatar->transform()->position();
  // Into the hall, where the bar sweeps its circle.
  avatar->transform()->SetPosition({-5, spawn.y, 30});
  world.TakeFrameEvents();
  world.TakeAvatarChanges();

  std::vector<std::vector<uint8_t>> records;
  // One frame at a time, so that collecting stops on the frame of the kill. 200 frames are 8
  // seconds, the longest the bar may take.
  for (int i = 0; i < 200 && !world.IsDown(kAnn); ++i)
    for (auto& r : StepAndCollect(1)) records.push_back(std::move(r));
  ASSERT_TRUE(world.IsDown(kAnn)) << "a whole turn of the bar missed";
  const std::vector<std::string> calls = RagdollCalls(records, ann);
  // The hit has to come before Die, since the order of the records is the order in which a client
  // runs the calls.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], "Die()");
  // The bar sweeps at knee height: a lower leg is kicked, sideways, as hard as the plan says.
  ASSERT_EQ(calls[0].rfind("ShootPlayer(", 0), 0u) << calls[0];
  // "ShootPlayer(" is 12 characters long, and taking 13 off the length also removes the closing
  // bracket. From "ShootPlayer(2,0;5;10)", 21 characters, 8 remain: "2,0;5;10".
  const std::string args = calls[0].substr(12, calls[0].size() - 13);
  // The first comma ends the bone number; the parts of the vector are separated by semicolons, so
  // they cannot be confused with it.
  const int bone = std::stoi(args.substr(0, args.find(',')));
  EXPECT_TRUE(bone == 8 || bone == 10) << bone;
  const auto force = VantrelSync::StringToObject(args.substr(args.find(',') + 1), engine::TypeOf<Vector3>());
  ASSERT_TRUE(force.get<Vector3>());
  // Vectors travel as value text with two decimals.
  EXPECT_NEAR(force.get<Vector3>()->magnitude(), 6, 0.01f);
  EXPECT_NEAR(force.get<Vector3>()->y, 0, 0.01f);
  const auto changes = world.TakeAvatarChanges();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(ModeOf(changes[0].second), ClientUIMode::Dead);

  // Down: the stick does nothing, and the bar does not kill twice.
  InputState input;
  input.movement = {0, 1};
  const Vector3 fallen = avatar->transform()->position();
  // 175 frames are 7 seconds, one short of the time to get up, with input and steps in turn as in
  // a running game.
  for (int i = 0; i < 25 * 7; ++i) {
    world.ApplyInput(kAnn, input, Quaternion::identity(), kDt);
    for (auto& r : StepAndCollect(1)) records.push_back(std::move(r));
  }
  EXPECT_EQ(avatar->transform()->position(), fallen);
  EXPECT_TRUE(world.IsDown(kAnn));
  // Still the two calls from the kill, although the body has lain within the bar's reach all this
  // time.
  EXPECT_EQ(RagdollCalls(records, ann).size(), 2u);

  // Two more seconds pass the mark of 8. The records are replaced and not appended, so the calls
  // below belong to getting up.
  records = StepAndCollect(25 * 2);
  EXPECT_FALSE(world.IsDown(kAnn));
  // The teleport comes first, so that the ragdoll gets up on the spawn point and not where it
  // fell.
  EXPECT_EQ(RagdollCalls(records, ann),
            (std::vector<std::string>{"Teleport(" + VantrelSync::ObjectToString(engine::ToValue(spawn)) + ")",
                                      "Resurrect()"}));
  EXPECT_EQ(avatar->transform()->position(), spawn);
  EXPECT_EQ(ModeOf(world.TakeAvatarChanges().at(0).second), ClientUIMode::Alive);
  const std::vector<int16_t> replaced = world.TakeReplacedIds();
  EXPECT_TRUE(std::find(replaced.begin(), replaced.end(), ann) != replaced.end()) << "it would glide back";
}

TEST_F(ServerWorldTest, AnAdminKillStaysDownUntilResurrectAndLeavingGetsTheRagdollUp) {
  Load(2);
  const int16_t ann = *world.JoinAsPlayer(kAnn);
  world.TakeFrameEvents();
  // Both calls report by their result that there was nothing to do: Bob has no avatar, and Ann is
  // not down.
  EXPECT_FALSE(world.KillPlayer(kBob, std::nullopt)) << "no avatar";
  EXPECT_FALSE(world.ResurrectPlayer(kAnn)) << "not down";

  ASSERT_TRUE(world.KillPlayer(kAnn, devserver::world::RagdollShot{2, {0, 5, 10}}));
  auto records = world.TakeFrameEvents();
  // 20 seconds are well past the 8 after which a player hit by the bar gets up, so a timer wrongly
  // started by this kill would show.
  for (auto& r : StepAndCollect(25 * 20)) records.push_back(std::move(r));
  EXPECT_EQ(RagdollCalls(records, ann), (std::vector<std::string>{"ShootPlayer(2,0;5;10)", "Die()"}));
  EXPECT_TRUE(world.IsDown(kAnn));

  ASSERT_TRUE(world.ResurrectPlayer(kAnn));
  EXPECT_EQ(RagdollCalls(world.TakeFrameEvents(), ann).back(), "Resurrect()");

  // Killed without a shot this time, so the record of getting up is expected for a plain death as
  // well.
  ASSERT_TRUE(world.KillPlayer(kAnn, std::nullopt));
  world.TakeFrameEvents();
  world.Leave(kAnn);
  // The slot passes to another player later, so its ragdoll must be up again. No teleport is
  // expected, because nobody is left to be moved.
  EXPECT_EQ(RagdollCalls(world.TakeFrameEvents(), ann), (std::vector<std::string>{"Resurrect()"}));
}

// ---------------------------------------------------------------------------------------------------
// The server file

TEST(WorldPlanTest, RejectsMistakesWithTheKeyThatHoldsThem) {
  // errorPart holds the full place of the mistake, with the list index where there is one, so that
  // whoever edits the file can find the entry.
  struct Case {
    const char* json;
    const char* errorPart;
  };
  const Case cases[] = {
      {"[", "not a JSON document"},
      {R"({"walkSpeeed": 3})", "unknown key 'walkSpeeed'"},
      {R"({"walkers": [{"path": "A", "speed": 1, "points": [[0,0,0]]}]})", "walkers[0].points"},
      {R"({"walkers": [{"path": "A", "speed": 0, "points": [[0,0,0],[1,0,0]]}]})", "walkers[0].speed"},
      {R"({"pools": [{"template": "Ball", "count": 0}]})", "pools[0].count"},
      {R"({"worldMin": [0,0,0], "worldMax": [10,0,10]})", "worldMin"},
      {R"({"spinners": [{"path": "S", "degreesPerSecond": 1, "axis": [0,0,0]}]})", "spinners[0].axis"},
      {R"({"pulsers": [{"path": "P", "minScale": 2, "maxScale": 1, "period": 1}]})", "pulsers[0].minScale"},
      {R"({"animations": [{"path": "D", "period": 1, "values": [256]}]})", "animations[0].values"},
      {R"({"sounds": [{"path": "D", "period": 1, "values": []}]})", "sounds[0].values"},
      {R"({"hazards": [{"path": "H", "impulse": -1}]})", "hazards[0].impulse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string error;
    // The values tried lie at the border of what is accepted: a single point for a path, a speed
    // of 0, a world without height, 256 where a byte ends at 255.
    EXPECT_FALSE(devserver::world::WorldPlan::Parse(c.json, error));
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
  }
  std::string error;
  const auto empty = devserver::world::WorldPlan::Parse("{}", error);
  ASSERT_TRUE(empty) << error;
  // An empty document is a valid plan, and it still has one spawn point, so players can be placed
  // without any settings.
  EXPECT_EQ(empty->spawnPoints.size(), 1u);
}

}  // namespace
