// The handshake messages: batch layout and limits, the avatar and terminal stages, event records, and
// a whole handshake for a 4,000-object world read by the client's own receiver, both through the
// inspector (events in order, stages advancing) and in this process (the registry it builds). No
// server registry exists in this program, so the client's receiver may run here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "events/EventAnim.h"
#include "events/EventAvatar.h"
#include "events/EventChatMessage.h"
#include "events/EventComponentEnable.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventInstantiatePrefabPool.h"
#include "events/EventLoadScene.h"
#include "events/EventNickname.h"
#include "events/EventRegistration.h"
#include "events/EventWorldSize.h"
#include "platform/transport/PacketReader.h"
#include "replication/ClientState.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "server/HandshakeEncoder.h"
#include "server/WireDecoder.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

using devserver::EncodeStage;
using devserver::EncodeTerminalStage;
using devserver::HandshakeContent;
using devserver::SerializeEvent;
using engine::LogLevel;
using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

constexpr int kMovingObjects = 4000;
constexpr int kStationaryObjects = 300;
constexpr int kBatchSize = 500;

// Reads low byte first and checks no bounds, so the message must reach at least to at + 1.
uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// (remaining, count) of each batch.
std::vector<std::pair<int, int>> Headers(const Messages& messages) {
  // Byte 0 is the stage, bytes 1 and 2 hold the remaining count, bytes 3 and 4 the count of this
  // batch. Remaining includes the batch itself, so the two are equal in the last batch of a stage.
  std::vector<std::pair<int, int>> headers;
  for (const Bytes& m : messages) headers.emplace_back(U16(m, 1), U16(m, 3));
  return headers;
}

// The position in the result is the number in the name, which lets the tests compare an object's
// index directly with the id the client assigns to its hash.
std::vector<int32_t> Hashes(int count, const std::string& prefix) {
  std::vector<int32_t> hashes;
  for (int i = 0; i < count; ++i) hashes.push_back(NameHash(prefix + std::to_string(i)));
  return hashes;
}

// The record is a type byte, a length byte and the text, so it takes length + 2 bytes; the tests
// use this to build records of an exact size.
Bytes ChatRecord(size_t length) {
  VantrelSync::EventChatMessage chat;
  chat.message = std::string(length, 'x');
  return SerializeEvent(chat);
}

// The player ID fills both halves of its 64 bits, with 9 in the low half, so a field cut to 32
// bits would show up when it is read back.
Bytes AvatarRecord(int16_t avatarID, int16_t clientID) {
  VantrelSync::EventAvatar avatar;
  avatar.avatarID = avatarID;
  avatar.clientID = clientID;
  avatar.playerID = (0x7F000001ull << 32) | 9;
  avatar.clientUIMode = 3;
  avatar.pos = {1, 2, 3};
  return SerializeEvent(avatar);
}

class HandshakeEncoderTest : public test_support::EngineTest {};

TEST_F(HandshakeEncoderTest, BatchesCountDownToTheLast) {
  struct Case {
    int items;
    int batchSize;
    std::vector<std::pair<int, int>> headers;
  };
  const Case cases[] = {
      {10, 4, {{10, 4}, {6, 4}, {2, 2}}},
      {8, 4, {{8, 4}, {4, 4}}},
      {3, 100, {{3, 3}}},
      {0, 4, {{0, 0}}},          // an empty stage still goes out, as its own last batch
      {2, 0, {{2, 1}, {1, 1}}},  // a batch carries at least one item
      {2, -5, {{2, 1}, {1, 1}}},
  };
  // The two stages cover both kinds of item: hashes of a fixed four bytes and records of varying
  // length, here 2 to 11 bytes. At these sizes the byte limit never cuts a batch, so the headers
  // depend on the batch size alone.
  for (const Case& c : cases) {
    HandshakeContent content;
    content.movingNameHashes = Hashes(c.items, "m");
    for (int i = 0; i < c.items; ++i) content.nicknames.push_back(ChatRecord(static_cast<size_t>(i)));
    for (const HandshakeStage stage : {HandshakeStage::MovingObjectList, HandshakeStage::Nicknames}) {
      const Messages messages = EncodeStage(stage, content, c.batchSize);
      EXPECT_EQ(Headers(messages), c.headers) << c.items << " items in batches of " << c.batchSize;
      for (const Bytes& m : messages) EXPECT_EQ(m[0], static_cast<uint8_t>(stage));
    }
  }

  // Hashes little-endian in id order, records back to back in order.
  HandshakeContent content;
  // Stage 1 is followed by remaining 2 and count 2, each as two bytes. Then 0x11223344 goes out as
  // 44 33 22 11, and -2 as FE FF FF FF.
  content.stationaryNameHashes = {0x11223344, -2};
  content.persistentEvents = {ChatRecord(1), ChatRecord(0)};
  EXPECT_EQ(EncodeStage(HandshakeStage::StationaryObjectList, content, 10),
            (Messages{{1, 2, 0, 2, 0, 0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0xFF, 0xFF}}));
  EXPECT_EQ(EncodeStage(HandshakeStage::PersistentEvents, content, 10), (Messages{{2, 2, 0, 2, 0, 15, 1, 'x', 15, 0}}));
}

TEST_F(HandshakeEncoderTest, BatchesStayWithinOneMessage) {
  HandshakeContent content;
  content.movingNameHashes = Hashes(kMovingObjects, "m");
  // 255-byte records: five fit in 1,400 bytes, a sixth would not.
  for (int i = 0; i < 9; ++i) content.persistentEvents.push_back(ChatRecord(253));
  ASSERT_EQ(content.persistentEvents[0].size(), 255u);

  // The requested 1,000 hashes would need 4,005 bytes, so the byte limit decides: 5 + 348 * 4 =
  // 1,397 fits, while one more hash would give 1,401. The 4,000 hashes therefore take eleven
  // messages of 348 and one of 172.
  const Messages hashes = EncodeStage(HandshakeStage::MovingObjectList, content, 1000);
  size_t sent = 0;
  for (const Bytes& m : hashes) {
    EXPECT_LE(m.size(), devserver::HandshakeMaxMessageBytes);
    EXPECT_EQ(m.size(), devserver::HandshakeBatchHeaderBytes + 4u * U16(m, 3));
    sent += U16(m, 3);
  }
  // The sum of the counts shows that no hash was dropped or sent twice where one message ends and
  // the next begins.
  EXPECT_EQ(sent, static_cast<size_t>(kMovingObjects));
  EXPECT_EQ(U16(hashes.front(), 3), (1400 - 5) / 4);

  EXPECT_EQ(Headers(EncodeStage(HandshakeStage::PersistentEvents, content, 100)),
            (std::vector<std::pair<int, int>>{{9, 5}, {4, 4}}));
}

TEST_F(HandshakeEncoderTest, RecordLargerThanAMessageGoesAlone) {
  VantrelSync::EventComponentSetProperty big;
  big.value = std::string(255, 'v');
  HandshakeContent content;
  content.persistentEvents = {ChatRecord(3)};
  for (int i = 0; i < 6; ++i) content.persistentEvents.push_back(SerializeEvent(big));  // 6 x 265 bytes
  content.persistentEvents.push_back(Bytes(1500, 18));  // 1,500 reset-frame-count records as one item
  content.persistentEvents.push_back(ChatRecord(3));
  const Messages messages = EncodeStage(HandshakeStage::PersistentEvents, content, 100);
  // The first batch takes the 5-byte chat record and five of the 265-byte ones, 1,335 bytes with
  // the header; a sixth would make 1,600. That sixth goes out by itself because the 1,500-byte
  // item cannot join it. The oversized item is not split: it travels alone as 1,505 bytes with a
  // warning, and the last chat record follows in its own batch.
  EXPECT_EQ(Headers(messages), (std::vector<std::pair<int, int>>{{9, 6}, {3, 1}, {2, 1}, {1, 1}}));
  EXPECT_EQ(messages[2].size(), 1505u);
  EXPECT_EQ(log.Count(LogLevel::Warning, "exceeds one message"), 1u);
}

TEST_F(HandshakeEncoderTest, AvatarAndTerminalStages) {
  HandshakeContent content;
  content.avatarEvent = AvatarRecord(-1, 5);
  ASSERT_EQ(content.avatarEvent.size(), 38u);
  // This stage has no counts: the message is the stage byte and then the single record, 1 + 38
  // bytes.
  const Messages avatar = EncodeStage(HandshakeStage::Avatar, content, 1);
  ASSERT_EQ(avatar.size(), 1u);
  EXPECT_EQ(avatar[0].size(), 39u);
  EXPECT_EQ(avatar[0][0], 3);
  EXPECT_EQ(Bytes(avatar[0].begin() + 1, avatar[0].end()), content.avatarEvent);

  for (int s = 7; s <= 12; ++s) {
    EXPECT_EQ(EncodeTerminalStage(static_cast<HandshakeStage>(s)), Bytes{static_cast<uint8_t>(s)});
  }

  // Nothing that the client would misread goes out.
  EXPECT_TRUE(EncodeTerminalStage(HandshakeStage::Completed).empty());
  EXPECT_TRUE(EncodeTerminalStage(HandshakeStage::MovingObjectList).empty());
  EXPECT_TRUE(EncodeStage(HandshakeStage::Completed, content, 1).empty());
  EXPECT_TRUE(EncodeStage(HandshakeStage::ServerDisconnected_Kicked, content, 1).empty());
  content.avatarEvent = ChatRecord(2);
  EXPECT_TRUE(EncodeStage(HandshakeStage::Avatar, content, 1).empty());
  content.avatarEvent.clear();
  EXPECT_TRUE(EncodeStage(HandshakeStage::Avatar, content, 1).empty());
  // Ids start at 0, so 4,096 moving objects would need id 4095, which is already the first
  // stationary one.
  content.movingNameHashes = Hashes(4096, "m");  // ids stop at 4094
  EXPECT_TRUE(EncodeStage(HandshakeStage::MovingObjectList, content, 500).empty());
  // Stationary ids start at 4095, so 4,096 of them end at 8190 and one more would need 8191.
  content.stationaryNameHashes = Hashes(4097, "s");  // ids stop at 8190
  EXPECT_TRUE(EncodeStage(HandshakeStage::StationaryObjectList, content, 500).empty());
  // The remaining count is a 16-bit field, so 65,535 is the largest number of items a stage can
  // announce.
  content.lastAnimations.assign(65536, ChatRecord(0));
  EXPECT_TRUE(EncodeStage(HandshakeStage::LastAnimations, content, 500).empty());
  // Each of the nine refused calls above logs one error; a further refusal case added to this test
  // must raise this number.
  EXPECT_EQ(log.Count(LogLevel::Error, ""), 9u);
}

// An event whose size claim is short of what it writes.
class ShortSizedEvent : public VantrelSync::EventChatMessage {
 public:
  // Two bytes are enough for the type and an empty text, so any non-empty message overruns the
  // claim.
  int32_t GetDataSize() const override { return 2; }
};

TEST_F(HandshakeEncoderTest, SerializeEventWritesTheRecordOrNothing) {
  VantrelSync::EventNickname nickname;
  nickname.nickname = "Ann";
  EXPECT_EQ(SerializeEvent(nickname), (Bytes{17, 3, 'A', 'n', 'n'}));

  // The 11-character text needs 13 bytes against a claim of 2. The result must be empty, because a
  // shortened record would make the reader take the bytes of the next one for its own.
  ShortSizedEvent broken;
  broken.message = "long enough";
  EXPECT_TRUE(SerializeEvent(broken).empty());
  EXPECT_TRUE(log.Contains("SerializeEvent: ChatMessage writes more than its GetDataSize of 2"));
}

// The demo of a 4,000-object world: lists, persistent events, a spectator avatar, animations,
// nicknames, in batches of 500.
HandshakeContent WorldContent() {
  using namespace VantrelSync;
  HandshakeContent content;
  content.movingNameHashes = Hashes(kMovingObjects, "World/Walker");
  content.stationaryNameHashes = Hashes(kStationaryObjects, "World/Prop");
  EventLoadScene load;
  load.scene_name = "DemoWorld";
  EventInstantiatePrefabPool pool;
  pool.prefab = "Walker";
  pool.count = 4000;
  // The bounds are static members that the event reads when it is serialized, so they have to be
  // set before SerializeEvent(size) below.
  EventWorldSize::worldMin = {-512, -16, -512};
  EventWorldSize::worldMax = {512, 128, 512};
  EventWorldSize size;
  content.persistentEvents = {SerializeEvent(load), SerializeEvent(pool), SerializeEvent(size)};
  // 1,200 events are more than two batches of 500 can hold, so the receiver has to carry this
  // stage across messages. Ids that count up and values that alternate let the reading test notice
  // a lost, repeated or swapped record.
  for (int16_t id = 0; id < 1200; ++id) {
    EventComponentEnable enable;
    enable.obj_id = id;
    enable.component_idx = 2;
    enable.value = (id % 2) == 0;
    content.persistentEvents.push_back(SerializeEvent(enable));
  }
  content.avatarEvent = AvatarRecord(-1, 5);
  for (int16_t id = 0; id < 700; ++id) {
    EventAnim anim;
    anim.obj_id = id;
    anim.anim_id = static_cast<uint8_t>(id % 7);
    content.lastAnimations.push_back(SerializeEvent(anim));
  }
  for (int16_t id = 0; id < 3; ++id) {
    EventComponentSetProperty name;
    name.obj_id = id;
    name.property_hash = NameHash("text");
    name.value = "Player " + std::to_string(id);
    content.nicknames.push_back(SerializeEvent(name));
  }
  return content;
}

// Encodes stages 0 to 5 in ascending order and appends their batches to one list, the order in
// which the client expects to receive them.
Messages WholeHandshake(const HandshakeContent& content) {
  Messages all;
  for (int s = 0; s <= 5; ++s) {
    Messages stage = EncodeStage(static_cast<HandshakeStage>(s), content, kBatchSize);
    // Even a stage without items produces one batch, so an empty result here means the encoder
    // refused the content.
    EXPECT_FALSE(stage.empty()) << s;
    for (Bytes& m : stage) all.push_back(std::move(m));
  }
  return all;
}

TEST_F(HandshakeEncoderTest, ClientReceiverReadsAWholeHandshakeInOrder) {
  const HandshakeContent content = WorldContent();
  Messages packets = WholeHandshake(content);
  // Taken before the state packet is added, so that the loop over the handshake lines below leaves
  // that packet out.
  const size_t handshakePackets = packets.size();
  // A state packet right after: the client takes it only once the handshake is complete.
  packets.push_back({6, 1, 0, 7, 0, 0, 0, 2, 0, 255, 0, 0});

  devserver::test::WireDecoderOptions options;
  options.handshake = true;
  const std::vector<nlohmann::json> decoded = devserver::test::WireDecoder::Decode(packets, options);
  // The checks below pair decoded[i] with packets[i], so they make sense only with one decoded
  // line per packet.
  ASSERT_EQ(decoded.size(), packets.size());

  std::vector<int> stages;
  std::vector<nlohmann::json> events;
  for (size_t i = 0; i < handshakePackets; ++i) {
    const nlohmann::json& line = decoded[i];
    stages.push_back(line.at("stage").get<int>());
    EXPECT_TRUE(line.at("log").empty()) << line.dump();
    if (line.contains("events")) {
      for (const nlohmann::json& e : line.at("events")) events.push_back(e);
    }
  }
  // Every stage in order, the lists and events in several batches each (no line above logged an
  // out-of-order packet, so each stage completed on its last batch).
  EXPECT_TRUE(std::is_sorted(stages.begin(), stages.end()));
  for (const int s : {0, 1, 2, 3, 4, 5}) EXPECT_NE(std::find(stages.begin(), stages.end(), s), stages.end()) << s;
  // Batches of 500 would give exactly 8 messages. The byte limit allows 348 hashes in each, so 12
  // go out and the count has to be above 8.
  EXPECT_GT(std::count(stages.begin(), stages.end(), 0), kMovingObjects / kBatchSize);
  EXPECT_GT(std::count(stages.begin(), stages.end(), 2), 1);
  const nlohmann::json& state = decoded.back();
  EXPECT_EQ(state.at("stage"), 6);
  EXPECT_EQ(state.at("accepted"), true) << state.dump();
  EXPECT_EQ(state.at("frame"), 7);

  // The order of the stages fixes the indexes used below: persistent events at 0 to 1202, the
  // avatar at 1203, animations from 1204 to 1903, and the three nicknames last.
  ASSERT_EQ(events.size(), 3u + 1200u + 1u + 700u + 3u);
  EXPECT_EQ(events[0].at("type"), "LoadScene");
  EXPECT_EQ(events[0].at("scene_name"), "DemoWorld");
  EXPECT_EQ(events[1].at("type"), "InstantiatePrefabPool");
  EXPECT_EQ(events[1].at("count"), 4000);
  EXPECT_EQ(events[2].at("type"), "WorldSize");
  // The ASSERT forms stop at the first wrong event; after one lost record every later index would
  // be off and fail as well.
  for (size_t i = 0; i < 1200; ++i) {
    const nlohmann::json& e = events[3 + i];
    ASSERT_EQ(e.at("type"), "ComponentEnable");
    ASSERT_EQ(e.at("obj_id"), static_cast<int>(i));
    ASSERT_EQ(e.at("value"), i % 2 == 0);
  }
  const nlohmann::json& avatar = events[1203];
  EXPECT_EQ(avatar.at("type"), "Avatar");
  EXPECT_EQ(avatar.at("avatarID"), -1);
  EXPECT_EQ(avatar.at("clientID"), 5);
  EXPECT_EQ(avatar.at("playerID"), std::to_string((0x7F000001ull << 32) | 9));
  for (size_t i = 0; i < 700; ++i) {
    const nlohmann::json& e = events[1204 + i];
    ASSERT_EQ(e.at("type"), "Anim");
    ASSERT_EQ(e.at("obj_id"), static_cast<int>(i));
  }
  EXPECT_EQ(events.back().at("type"), "ComponentSetProperty");
  EXPECT_EQ(events.back().at("value"), "Player 2");
}

TEST_F(HandshakeEncoderTest, ClientRegistryHoldsTheServerIdsAfterTheHandshake) {
  // The registry lives in static members of SceneState, so it is cleared before this test and
  // again at its end to keep objects from leaking between tests.
  test_support::ResetReceiverStatics();
  VantrelSync::RegisterEventClasses();
  SceneState::isServer = false;
  // Records the receiver can execute without a loaded scene: the world size, then a nickname, which
  // is meant for the server and does nothing on the client.
  HandshakeContent content;
  content.movingNameHashes = Hashes(kMovingObjects, "World/Walker");
  content.stationaryNameHashes = Hashes(kStationaryObjects, "World/Prop");
  VantrelSync::EventWorldSize::worldMin = {-64, -8, -64};
  VantrelSync::EventWorldSize::worldMax = {64, 32, 64};
  content.persistentEvents = {SerializeEvent(VantrelSync::EventWorldSize())};
  // The bounds are already in the serialized record. Clearing the statics now means that the 32
  // checked at the end can only have come from the receiver executing that record.
  VantrelSync::EventWorldSize::ResetStatics();
  content.avatarEvent = AvatarRecord(-1, 5);
  VantrelSync::EventNickname nickname;
  nickname.nickname = "Ann";
  content.nicknames.assign(3, SerializeEvent(nickname));

  {
    // The receiver gets a plain pointer to the state, so the state is created first and must
    // outlive it.
    auto state = std::make_unique<ClientState>();
    auto receiver = std::make_unique<SceneStateClient>(25, state.get(), nullptr);
    for (const Bytes& m : WholeHandshake(content)) {
      PacketReader reader(m);
      EXPECT_TRUE(receiver->OnClientReceiveState(reader, true));
      // Equal sizes show that the client consumed the whole message; leftover bytes would mean
      // that encoder and receiver disagree about the layout.
      EXPECT_EQ(reader.GetBytesRead(), m.size()) << "stage " << int{m[0]};
    }
    EXPECT_EQ(state->handshakeStage, HandshakeStage::Completed);
    EXPECT_EQ(state->clientID, 5);
    EXPECT_EQ(SceneState::movingObjectsCount, kMovingObjects);
    EXPECT_EQ(SceneState::stationaryObjects.size(), static_cast<size_t>(kStationaryObjects));
    ASSERT_TRUE(SceneState::mapServerIds.has_value());
    EXPECT_EQ(SceneState::mapServerIds->size(), static_cast<size_t>(kMovingObjects + kStationaryObjects));
    // The first message carries the hashes at 0 to 347, so 347 and 348 lie on either side of a
    // message boundary, where an id counter restarted for each batch would go wrong. 0 and 3999
    // are the ends of the list.
    for (const int i : {0, 347, 348, 3999}) {
      EXPECT_EQ(SceneState::mapServerIds->at(content.movingNameHashes[static_cast<size_t>(i)]), i);
    }
    // Stationary ids continue at 4095 however few moving objects there are, so the last of the 300
    // gets 4095 + 299 = 4394.
    EXPECT_EQ(SceneState::mapServerIds->at(content.stationaryNameHashes.back()), 4095 + kStationaryObjects - 1);
    EXPECT_EQ(VantrelSync::EventWorldSize::worldMax.y, 32.0f);
    EXPECT_EQ(log.Count(LogLevel::Error, ""), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning, ""), 0u);
    // The receiver is destroyed here, while the state it points to still exists and before the
    // statics are reset.
    receiver.reset();
  }
  test_support::ResetReceiverStatics();
}

}  // namespace
