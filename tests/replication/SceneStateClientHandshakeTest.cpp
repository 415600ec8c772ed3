/*
 * Feeds hand-built state packets to a SceneStateClient and checks how the client handshake reacts.
 * A packet opens with a stage byte; list and event stages add a batch header and entries, and the
 * batch that covers the remaining count moves ClientState::handshakeStage on. Object lists fill
 * the static SceneState tables, while event stages create events through registered factories, two
 * of which hand out probes that record what ran. The tables, factories and probe records are
 * static, so the fixture resets them before it builds a receiver. Tests then set a stage, send
 * packets and read back the stage, the statics and the log.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "events/EventAvatar.h"
#include "events/EventClientStateSetProperty.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventRegistration.h"
#include "events/SceneEvent.h"
#include "platform/transport/PacketReader.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/StatePacketBuilder.h"

namespace {

using engine::LogLevel;
using test_support::StatePacketBuilder;
using VantrelSync::EventType;
using VantrelSync::SceneEvent;

constexpr int kServerFrameRate = 20;
// Stands where the next event type would be and closes an event list. Event batches do without it,
// because their header carries a count.
constexpr uint8_t kEndOfEvents = 255;

// A test event with an int32 body. Its value chooses what Execute does: values in `deferrals` report
// "not yet" that many times, kThrowOnExecute throws from Execute, kThrowOnReceive from Receive.
class ProbeEvent : public SceneEvent {
 public:
  // Borrows the WorldSize type number, so log lines about probes name WorldSize.
  static constexpr EventType kType = EventType::WorldSize;
  static constexpr int32_t kThrowOnExecute = -1;
  static constexpr int32_t kThrowOnReceive = -2;
  // Static because the factory creates the events and the receiver holds them, so a test has no
  // instance to ask. The fixture clears both containers before a test.
  static inline std::vector<int32_t> executed;
  static inline std::map<int32_t, int> deferrals;

  int32_t value = 0;

  ProbeEvent() : SceneEvent(kType) {}
  void Receive(PacketReader& reader) override {
    value = reader.ReadInt();
    // Thrown after the int has been read, so the four body bytes already count as consumed.
    if (value == kThrowOnReceive) throw std::runtime_error("probe record broken");
  }
  bool Execute() override {
    // Checked before the deferrals, so a throwing probe is neither counted down nor recorded as
    // executed.
    if (value == kThrowOnExecute) throw std::runtime_error("probe broke");
    // Indexing adds a zero entry for a value that has no deferral, so such a probe runs at once.
    // With {2, 2} the first two calls return false and the third one records the value.
    if (int& left = deferrals[value]; left > 0) {
      --left;
      return false;
    }
    executed.push_back(value);
    return true;
  }
};

// A client-state property event that records the client state it ran with.
class ProbeClientStateEvent : public VantrelSync::EventClientStateSetProperty {
 public:
  // Holds the pointers as they were at execution time, which lets a test tell the owner's state
  // from the clone's. Receive is inherited, so the body is decoded as for the real event.
  static inline std::vector<ClientState*> executedWith;
  bool Execute() override {
    executedWith.push_back(clientState);
    return true;
  }
};

// Owns one receiver with its client state, plus an optional clone, and offers builders for the
// packet layouts. Tests that loop over cases reuse the same receiver, so they must set the stage
// and any counters again for each case.
class SceneStateClientHandshakeTest : public test_support::EngineTest {
 protected:
  SceneStateClientHandshakeTest() {
    // Clears what earlier tests left in the statics before anything below writes to them.
    test_support::ResetReceiverStatics();
    VantrelSync::RegisterEventClasses();
    // Must come after RegisterEventClasses, so that the probes take the place of the real classes
    // for these two types.
    SceneEvent::RegisterFactory(ProbeEvent::kType, [] { return std::unique_ptr<SceneEvent>(new ProbeEvent()); });
    SceneEvent::RegisterFactory(EventType::ClientStateSetProperty,
                                [] { return std::unique_ptr<SceneEvent>(new ProbeClientStateEvent()); });
    ProbeEvent::executed.clear();
    ProbeEvent::deferrals.clear();
    ProbeClientStateEvent::executedWith.clear();
    SceneState::isServer = false;
    // The state has to exist before the receiver, which is given a raw pointer to it.
    state = std::make_unique<ClientState>();
    // This id shows up in the expected log texts as client=3 and c=3.
    state->clientID = 3;
    receiver = std::make_unique<SceneStateClient>(kServerFrameRate, state.get(), nullptr);
  }
  ~SceneStateClientHandshakeTest() override {
    // Receivers go before the client states they point to, and the clone goes before the owner.
    clone.reset();
    receiver.reset();
    cloneState.reset();
    state.reset();
  }

  // A second receiver in the process, as a swarm clone: it does not own the registry.
  void MakeClone() {
    // The fixture's own receiver already exists at this point, which is what makes this one the
    // second.
    cloneState = std::make_unique<ClientState>();
    clone = std::make_unique<SceneStateClient>(kServerFrameRate, cloneState.get(), nullptr);
  }

  // Sends one packet and returns what OnClientReceiveState returned: false means the handshake has
  // ended. Without `to` the packet goes to the owner and the second argument is true; a clone gets
  // false.
  bool Receive(const StatePacketBuilder& b, SceneStateClient* to = nullptr) {
    PacketReader reader(b.bytes());
    const bool result = (to ? to : receiver.get())->OnClientReceiveState(reader, to == nullptr);
    // Kept in the fixture because the reader is local, and several tests check how far a packet
    // was read.
    bytesRead = reader.GetBytesRead();
    return result;
  }

  static StatePacketBuilder Stage(HandshakeStage s) {
    StatePacketBuilder b;
    b.Byte(static_cast<uint8_t>(s));
    return b;
  }
  // Layout: stage byte, remaining count, count in this batch, then one int hash per entry.
  // `remaining` includes the batch itself, so remaining 10 with 4 hashes leaves 6 for the next
  // packet, and a batch whose two counts are equal is the last.
  static StatePacketBuilder ObjectList(HandshakeStage s, uint16_t remaining, const std::vector<int32_t>& hashes) {
    StatePacketBuilder b = Stage(s);
    b.UShort(remaining).UShort(static_cast<uint16_t>(hashes.size()));
    for (const int32_t h : hashes) b.Int(h);
    return b;
  }
  // Writes a whole record of five bytes: the type byte and the int body.
  static void Probe(StatePacketBuilder& b, int32_t value) {
    b.Byte(static_cast<uint8_t>(ProbeEvent::kType)).Int(value);
  }
  // An event batch of probes; `truncatedLast` cuts the last record's body short.
  static StatePacketBuilder ProbeBatch(HandshakeStage s, uint16_t remaining, const std::vector<int32_t>& values,
                                       bool truncatedLast = false) {
    StatePacketBuilder b = Stage(s);
    // The header counts the cut record too, so the receiver expects it and runs out of bytes
    // inside it.
    b.UShort(remaining).UShort(static_cast<uint16_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
      if (truncatedLast && i + 1 == values.size()) {
        // One body byte in place of four, which makes the int read fail.
        b.Byte(static_cast<uint8_t>(ProbeEvent::kType)).Byte(1);
      } else {
        Probe(b, values[i]);
      }
    }
    return b;
  }
  // Writes the avatar body alone. The caller puts the type byte in front, so that a test can pair
  // the body with a wrong type.
  static void Avatar(StatePacketBuilder& b, int16_t avatarId, int16_t clientId) {
    b.Short(avatarId).Short(clientId).Int(42).Int(0x0100007F);
    b.Float(1).Float(2).Float(3).Float(0).Float(0).Float(0).Byte(1);
  }

  std::unique_ptr<ClientState> state;
  std::unique_ptr<SceneStateClient> receiver;
  std::unique_ptr<ClientState> cloneState;
  std::unique_ptr<SceneStateClient> clone;
  size_t bytesRead = 0;
};

// An id is the entry's position in the whole list, carried across packets by batchSentCount: the
// second batch starts at 4, the third at 8. The moving count stays at 0 until the final batch, so
// a half-received list is not taken for a full one.
TEST_F(SceneStateClientHandshakeTest, MovingListInBatchesAssignsIdsAndCountsOnlyAfterTheLast) {
  struct Batch {
    uint16_t remaining;
    std::vector<int32_t> hashes;
    HandshakeStage stageAfter;
    int32_t countAfter;
  };
  SceneState::movingObjectsCount = 0;
  SceneState::mapServerIds.emplace();
  (*SceneState::mapServerIds)[999] = 7;  // left from an earlier handshake: the first batch clears it
  const std::vector<Batch> batches = {
      {10, {100, 101, 102, 103}, HandshakeStage::MovingObjectList, 0},
      {6, {104, 105, 106, 107}, HandshakeStage::MovingObjectList, 0},
      {2, {108, 109}, HandshakeStage::StationaryObjectList, 10},
  };
  for (const Batch& batch : batches) {
    EXPECT_TRUE(Receive(ObjectList(HandshakeStage::MovingObjectList, batch.remaining, batch.hashes)));
    EXPECT_EQ(batch.stageAfter, state->handshakeStage);
    EXPECT_EQ(batch.countAfter, SceneState::movingObjectsCount);
    // Holds the count from the header just read, before that batch is taken off, so the last batch
    // leaves 2 here and not 0.
    EXPECT_EQ(batch.remaining, state->batchSentRemaining);
  }
  ASSERT_TRUE(SceneState::mapServerIds);
  // Ten entries and not eleven, which shows that the stale 999 is gone.
  EXPECT_EQ(10u, SceneState::mapServerIds->size());
  for (int16_t id = 0; id < 10; ++id) EXPECT_EQ(id, SceneState::mapServerIds->at(100 + id));
  // Back to zero so that the next stage starts numbering its own entries from the beginning.
  EXPECT_EQ(0, state->batchSentCount);
  EXPECT_TRUE(log.Contains("ReceiveMovingObjectList: Reading 4 out of 10 objects"));
  EXPECT_TRUE(log.Contains("movingObjectsReceived=10"));
}

// Stationary ids start at 4095, right after the last moving id 4094. The list gives ids before the
// objects themselves are registered, so each entry gets an empty slot to be filled later.
TEST_F(SceneStateClientHandshakeTest, StationaryListMapsAfterTheMovingIdsAndLeavesPlaceholders) {
  state->handshakeStage = HandshakeStage::StationaryObjectList;
  EXPECT_TRUE(Receive(ObjectList(HandshakeStage::StationaryObjectList, 3, {7, 8, 7000})));
  ASSERT_TRUE(SceneState::mapServerIds);
  EXPECT_EQ(4095, SceneState::mapServerIds->at(7));
  EXPECT_EQ(4096, SceneState::mapServerIds->at(8));
  // 7000 is a hash that happens to look like an id. It has no influence on the id, which follows
  // from the position: 4095 + 2.
  EXPECT_EQ(4097, SceneState::mapServerIds->at(7000));
  ASSERT_EQ(3u, SceneState::stationaryObjects.size());
  for (const auto& slot : SceneState::stationaryObjects) EXPECT_EQ(nullptr, slot.get());
  EXPECT_EQ(HandshakeStage::PersistentEvents, state->handshakeStage);
  EXPECT_TRUE(log.Contains("stationaryObjectsReceived=3"));
}

TEST_F(SceneStateClientHandshakeTest, ListEntriesBeyondTheirIdRangeAreReadButNotMapped) {
  // Ids past the range would wrap in 16 bits or land in the other range.
  struct Case {
    HandshakeStage stage;
    int32_t alreadyReceived;
    int16_t lastMappedId;
  };
  for (const Case c :
       {Case{HandshakeStage::MovingObjectList, 4093, 4094}, Case{HandshakeStage::StationaryObjectList, 4094, 8190}}) {
    SCOPED_TRACE(HandshakeStageName(c.stage));
    // Each case starts with an empty map, otherwise hash 13 or 12 could be there from the case
    // before.
    SceneState::mapServerIds.emplace();
    SceneState::stationaryObjects.clear();
    state->handshakeStage = c.stage;
    // Pretends that the earlier batches have arrived. Moving: 4093 received, so 11 gets 4093, 12
    // gets 4094 and 13 would get 4095, the first stationary id. Stationary: 4094 received, so 11
    // gets 8189, 12 gets 8190 and 13 falls outside.
    state->batchSentCount = c.alreadyReceived;
    ASSERT_TRUE(Receive(ObjectList(c.stage, 3, {11, 12, 13})));
    EXPECT_EQ(c.lastMappedId, SceneState::mapServerIds->at(12));
    EXPECT_FALSE(SceneState::mapServerIds->contains(13));
    // One stage byte, two counts of two bytes and three hashes of four: 1 + 4 + 12. The entry
    // without an id is still consumed.
    EXPECT_EQ(17u, bytesRead);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "1 objects beyond id " + std::to_string(c.lastMappedId)));
  }
  // Both sizes are held at the range limit: 4093 + 3 entries count as 4095 moving objects, and
  // 4094 + 3 as 4096 stationary slots.
  EXPECT_EQ(SceneState::maxMovingObjects, SceneState::movingObjectsCount);
  EXPECT_EQ(4096u, SceneState::stationaryObjects.size());
}

TEST_F(SceneStateClientHandshakeTest, TruncatedBatchNeverCompletesTheStage) {
  // Zeros past the end would otherwise read as an empty last batch.
  struct Case {
    const char* name;
    HandshakeStage stage;
    StatePacketBuilder packet;
  };
  StatePacketBuilder headerOnly = Stage(HandshakeStage::MovingObjectList);
  // Announces two entries as the last batch but carries one hash. Going by the counts alone, this
  // would complete the stage.
  headerOnly.UShort(2).UShort(2).Int(5);
  const std::vector<Case> cases = {
      {"moving without header", HandshakeStage::MovingObjectList, Stage(HandshakeStage::MovingObjectList)},
      {"moving with hashes missing", HandshakeStage::MovingObjectList, headerOnly},
      {"stationary without header", HandshakeStage::StationaryObjectList, Stage(HandshakeStage::StationaryObjectList)},
      {"events without header", HandshakeStage::PersistentEvents, Stage(HandshakeStage::PersistentEvents)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state->handshakeStage = c.stage;
    EXPECT_TRUE(Receive(c.packet));
    EXPECT_EQ(c.stage, state->handshakeStage);
  }
  // The hash that did arrive is not mapped either: a short list is dropped as a whole.
  EXPECT_FALSE(SceneState::mapServerIds && SceneState::mapServerIds->contains(5));
  // One error line for each of the four packets.
  EXPECT_EQ(4u, log.Count(LogLevel::Error, "Receive"));
}

// The first batch has 2 of 5 events and leaves the stage open; the second has 3 of the remaining 3
// and closes it. The events run in packet order, within a batch and across batches.
TEST_F(SceneStateClientHandshakeTest, EventBatchRunsItsEventsAndCompletesOnTheLastBatch) {
  state->handshakeStage = HandshakeStage::PersistentEvents;
  EXPECT_TRUE(Receive(ProbeBatch(HandshakeStage::PersistentEvents, 5, {1, 2})));
  EXPECT_EQ(HandshakeStage::PersistentEvents, state->handshakeStage);
  EXPECT_EQ(2, state->batchSentCount);
  EXPECT_TRUE(Receive(ProbeBatch(HandshakeStage::PersistentEvents, 3, {3, 4, 5})));
  EXPECT_EQ(HandshakeStage::Avatar, state->handshakeStage);
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5}), ProbeEvent::executed);
  EXPECT_TRUE(log.Contains("Receiving 3/3 events:"));
  EXPECT_TRUE(log.Contains("ReceiveAndExecuteEventsBatch hs=PersistentEvents remaining=3"));
}

// Once the header has been read, its counts alone decide about the stage. The third record is cut
// short, so events 1 and 2 run, the batch stops at zero-based index 2, and 3 of 3 still counts as
// the last batch. A missing header, by contrast, keeps the stage.
TEST_F(SceneStateClientHandshakeTest, EventBatchWithAFailedReadStillCompletesTheStage) {
  state->handshakeStage = HandshakeStage::LastAnimations;
  EXPECT_TRUE(Receive(ProbeBatch(HandshakeStage::LastAnimations, 3, {1, 2, 3}, true)));
  EXPECT_EQ(HandshakeStage::Nicknames, state->handshakeStage);
  EXPECT_EQ((std::vector<int32_t>{1, 2}), ProbeEvent::executed);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ReadAndExecuteEvent: HasFailedReads e=WorldSize"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ReceiveAndExecuteEventsBatch hs=LastAnimations bailing at event 2"));
}

// The nickname table is static and shared by the receivers in the process. A swarm run therefore
// keeps it, while a normal client drops the old names when the stage begins.
TEST_F(SceneStateClientHandshakeTest, NicknameStageClearsTheNicknamesAtItsFirstBatchUnlessSwarm) {
  using Names = std::map<int16_t, std::string>;
  Names& names = VantrelSync::EventComponentSetProperty::mapNicknames;
  for (const bool swarm : {false, true}) {
    SCOPED_TRACE(swarm);
    ClientCore::swarm = swarm;
    names = {{4, "old"}};
    state->handshakeStage = HandshakeStage::Nicknames;
    // Zero marks the next batch as the first one of the stage, which is the condition for
    // clearing. It is set here because both passes use the same state.
    state->batchSentCount = 0;
    EXPECT_TRUE(Receive(ProbeBatch(HandshakeStage::Nicknames, 2, {1})));
    EXPECT_EQ(swarm ? (Names{{4, "old"}}) : Names{}, names);
    // What the first batch's property events put in the table stays through the second batch.
    names[7] = "Ann";
    // batchSentCount is 1 by now, so this batch does not clear the table, and 1 of 1 completes the
    // stage.
    EXPECT_TRUE(Receive(ProbeBatch(HandshakeStage::Nicknames, 1, {2})));
    EXPECT_EQ(HandshakeStage::Completed, state->handshakeStage);
    EXPECT_EQ(swarm ? (Names{{4, "old"}, {7, "Ann"}}) : (Names{{7, "Ann"}}), names);
  }
}

// A state packet during the handshake and a handshake packet after it are both dropped after the
// stage byte. Each one raises handshake_ooo_count, and reaching MaxUnexpectedPackets makes the
// receiver return false. The stage stays as it was, even then.
TEST_F(SceneStateClientHandshakeTest, UnexpectedPacketsAreIgnoredAndTheTwentiethEndsTheHandshake) {
  struct Case {
    const char* name;
    HandshakeStage current;
    HandshakeStage received;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"state packet during the handshake", HandshakeStage::StationaryObjectList, HandshakeStage::Completed,
       "Handshake: NOT finished - ignoring non-handshake packet. client=3 stage=StationaryObjectList ooo_count=0"},
      {"handshake packet after it", HandshakeStage::Completed, HandshakeStage::Avatar,
       "Handshake: IS finished - ignoring unexpectated handshake packet. client=3 received=Avatar stage=Completed "
       "ooo_count=0"},
  };
  for (const Case& c : cases) {
    for (const bool swarm : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (swarm ? " swarm" : ""));
      ClientCore::swarm = swarm;
      HUDUI::ClearChatMessages();
      // The four runs share one receiver, so a count left from the run before would end this one
      // too early.
      receiver->handshake_ooo_count = 0;
      state->handshakeStage = c.current;
      StatePacketBuilder packet = Stage(c.received);
      // A payload behind the stage byte, there to show that it stays unread.
      packet.Byte(kEndOfEvents).Int(0);
      // Starts at 1, so one packet fewer than the limit goes through here; the call after the loop
      // is the one that reaches it.
      for (int i = 1; i < SceneStateClient::MaxUnexpectedPackets; ++i) ASSERT_TRUE(Receive(packet)) << i;
      EXPECT_EQ(1u, bytesRead);
      EXPECT_FALSE(Receive(packet));
      EXPECT_EQ(c.current, state->handshakeStage);
      EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
      // A whole run of packets leaves a single pair of chat lines, and a swarm client writes none.
      const std::vector<std::string> expectedChat =
          swarm ? std::vector<std::string>{}
                : std::vector<std::string>{
                      "Handshake: Unexpectated stage " + HandshakeStageName(c.received) + " received",
                      "...was expecting " + HandshakeStageName(c.current)};
      EXPECT_EQ(expectedChat, HUDUI::chatMessages);
    }
  }
  EXPECT_TRUE(ProbeEvent::executed.empty());
}

// Between two handshake stages the received one wins: the packet is decoded as a stationary list
// although the moving list was expected. It is still counted, both in the statistics and in the
// run that can end the handshake.
TEST_F(SceneStateClientHandshakeTest, OutOfOrderHandshakePacketIsAppliedAsItsStageAndCounted) {
  state->handshakeStage = HandshakeStage::MovingObjectList;
  // Moves the clock so that the receive time differs from the initial value of the field.
  clock.Advance(2.5);
  EXPECT_TRUE(Receive(ObjectList(HandshakeStage::StationaryObjectList, 2, {21, 22})));
  ASSERT_TRUE(SceneState::mapServerIds);
  EXPECT_EQ(4095, SceneState::mapServerIds->at(21));
  EXPECT_EQ(2u, SceneState::stationaryObjects.size());
  EXPECT_EQ(1, ClientStats::handshakeOOO);
  EXPECT_EQ(1, receiver->handshake_ooo_count);
  EXPECT_EQ(static_cast<float>(clock.Now()), receiver->timeLastServerStateReceived);
  // Guards the comparison above against passing with zero on both sides.
  EXPECT_LT(0.0f, receiver->timeLastServerStateReceived);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "Handshake: OutOfOrder handshake packet client=3 received=StationaryObjectList "
                           "stage=MovingObjectList ooo_count=0"));
  EXPECT_EQ(std::vector<std::string>{"Handshake: OutOfOrder handshake packet."}, HUDUI::chatMessages);

  // The expected stage resets the run.
  EXPECT_TRUE(Receive(ObjectList(state->handshakeStage, 0, {})));
  EXPECT_EQ(0, receiver->handshake_ooo_count);
}

// Stages 7 to 12 end the handshake at the stage byte: the value is stored for the caller to see,
// the result is false and nothing behind the byte is read. They do not count as unexpected
// packets.
TEST_F(SceneStateClientHandshakeTest, TerminalStageIsStoredAndEndsTheHandshake) {
  for (int s = 7; s <= 12; ++s) {
    SCOPED_TRACE(s);
    state->handshakeStage = HandshakeStage::PersistentEvents;
    StatePacketBuilder packet;
    packet.Byte(static_cast<uint8_t>(s)).UShort(1).UShort(1);
    Probe(packet, 9);
    EXPECT_FALSE(Receive(packet));
    EXPECT_EQ(static_cast<HandshakeStage>(s), state->handshakeStage);
    EXPECT_EQ(1u, bytesRead);
    EXPECT_TRUE(log.Contains("received_handshake_stage=" + std::to_string(s)));
  }
  EXPECT_TRUE(ProbeEvent::executed.empty());
  EXPECT_EQ(0, receiver->handshake_ooo_count);
}

// Without a stage byte there is nothing to act on. The result is true, so the handshake goes on,
// and the packet does not add to the unexpected count.
TEST_F(SceneStateClientHandshakeTest, EmptyPacketIsIgnored) {
  state->handshakeStage = HandshakeStage::MovingObjectList;
  EXPECT_TRUE(Receive(StatePacketBuilder{}));
  EXPECT_EQ(HandshakeStage::MovingObjectList, state->handshakeStage);
  EXPECT_EQ(0, receiver->handshake_ooo_count);
  EXPECT_EQ(0, SceneState::movingObjectsCount);
}

TEST_F(SceneStateClientHandshakeTest, EventListReadsUpToTheEndByte) {
  struct Case {
    const char* name;
    std::vector<int32_t> probes;
    std::vector<int32_t> executed;
  };
  for (const Case& c : {Case{"no events", {}, {}}, Case{"two events", {7, 8}, {7, 8}}}) {
    SCOPED_TRACE(c.name);
    ProbeEvent::executed.clear();
    StatePacketBuilder b;
    for (const int32_t v : c.probes) Probe(b, v);
    b.Byte(kEndOfEvents);
    Probe(b, 99);  // past the end byte: not part of the list
    PacketReader reader(b.bytes());
    receiver->ReceiveAndExecuteEventsList(reader);
    EXPECT_EQ(c.executed, ProbeEvent::executed);
    // Five bytes per probe and one for the end byte: 1 for the empty list, 11 for two events. The
    // probe behind the end byte stays in the reader.
    EXPECT_EQ(c.probes.size() * 5 + 1, reader.GetBytesRead());
  }
}

// Records carry no length, so after one that cannot be decoded the start of the next is unknown
// and the list has to stop. Events before it have already run.
TEST_F(SceneStateClientHandshakeTest, EventListStopsAtAnEventItCannotRead) {
  struct Case {
    const char* name;
    uint8_t type;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"unknown type", 200, "CreateEvent: unknown event type: 200"},
      {"truncated record", static_cast<uint8_t>(ProbeEvent::kType), "ReadAndExecuteEvent: HasFailedReads e=WorldSize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeEvent::executed.clear();
    StatePacketBuilder b;
    Probe(b, 1);
    // Two bytes follow the type, half of what a probe needs. For type 200 they do not matter,
    // since no event is created to read them.
    b.Byte(c.type).Short(0);
    PacketReader reader(b.bytes());
    state->handshakeStage = HandshakeStage::Completed;
    receiver->ReceiveAndExecuteEventsList(reader);
    EXPECT_EQ(std::vector<int32_t>{1}, ProbeEvent::executed);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    // The list path reports under the batch's name and takes the stage from the client state,
    // hence Completed. The index is zero-based: one event ran, so it stops at 1.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ReceiveAndExecuteEventsBatch hs=Completed bailing at event 1"));
  }
}

// The body is read in full before Execute runs, so an exception there leaves the reader at the
// next record and event 2 still runs. The failed event is dropped and not queued for another try.
TEST_F(SceneStateClientHandshakeTest, ExecuteErrorIsReportedAndTheStreamStaysInStep) {
  StatePacketBuilder b;
  Probe(b, ProbeEvent::kThrowOnExecute);
  Probe(b, 2);
  b.Byte(kEndOfEvents);
  PacketReader reader(b.bytes());
  receiver->ReceiveAndExecuteEventsList(reader);
  EXPECT_EQ(std::vector<int32_t>{2}, ProbeEvent::executed);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ReceiveAndExecuteEvents: Exception probe broke"));
  EXPECT_TRUE(receiver->eventsToTryLater.empty());
}

TEST_F(SceneStateClientHandshakeTest, DeferredEventsRunAgainAndLeaveOnceTheySucceed) {
  // Reading the list uses up one deferral of each event. The first pass over the waiting events
  // then runs 1 and uses up the second deferral of 2; the next pass runs 2.
  ProbeEvent::deferrals = {{1, 1}, {2, 2}};
  StatePacketBuilder b;
  Probe(b, 1);
  Probe(b, 2);
  b.Byte(kEndOfEvents);
  PacketReader reader(b.bytes());
  receiver->ReceiveAndExecuteEventsList(reader);
  EXPECT_TRUE(ProbeEvent::executed.empty());
  ASSERT_EQ(2u, receiver->eventsToTryLater.size());
  EXPECT_EQ(2u, log.Count("Couldn't execute event WorldSize adding to later list."));

  // The static call takes no receiver and still reaches the fixture's one.
  SceneStateClient::ExecuteAnyWaitingEventsStatic();
  EXPECT_EQ(std::vector<int32_t>{1}, ProbeEvent::executed);
  ASSERT_EQ(1u, receiver->eventsToTryLater.size());
  EXPECT_TRUE(log.Contains("ConsoleMessage: ExecuteAnyWaitingEvents() executed: 1 still waiting:1"));

  SceneStateClient::ExecuteAnyWaitingEventsStatic();
  EXPECT_EQ((std::vector<int32_t>{1, 2}), ProbeEvent::executed);
  EXPECT_TRUE(receiver->eventsToTryLater.empty());
  EXPECT_TRUE(log.Contains("ConsoleMessage: ExecuteAnyWaitingEvents() executed: 1 still waiting:0"));

  // Nothing waiting, nothing said.
  const size_t lines = log.Count("ExecuteAnyWaitingEvents()");
  receiver->ExecuteAnyWaitingEvents();
  EXPECT_EQ(lines, log.Count("ExecuteAnyWaitingEvents()"));
}

TEST_F(SceneStateClientHandshakeTest, DeferredEventThatThrowsIsReportedAndDropped) {
  ProbeEvent::deferrals = {{3, 1}};
  StatePacketBuilder b;
  Probe(b, 3);
  b.Byte(kEndOfEvents);
  PacketReader reader(b.bytes());
  receiver->ReceiveAndExecuteEventsList(reader);
  ASSERT_EQ(1u, receiver->eventsToTryLater.size());
  // Changes the queued event in place, so that its next Execute throws where it would otherwise
  // succeed.
  static_cast<ProbeEvent&>(*receiver->eventsToTryLater.front()).value = ProbeEvent::kThrowOnExecute;
  receiver->ExecuteAnyWaitingEvents();
  EXPECT_TRUE(receiver->eventsToTryLater.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ReceiveAndExecuteEvents: Exception probe broke"));
}

// The registry tables are static and belong to the owner. A clone must move through the same
// stages without writing to them, and it runs just those events that concern its own client state.
TEST_F(SceneStateClientHandshakeTest, SwarmCloneLeavesTheRegistryAndRunsOnlyClientStateEvents) {
  MakeClone();
  SceneState::mapServerIds.emplace();
  // The clone follows the batches by their header alone.
  EXPECT_TRUE(Receive(ObjectList(HandshakeStage::MovingObjectList, 9, {1, 2, 3}), clone.get()));
  // Stage byte and the two counts; the hashes stay unread. The header is enough to follow the
  // stage, as 3 of 9 leaves it open and 3 of 3 closes it.
  EXPECT_EQ(5u, bytesRead);
  EXPECT_EQ(HandshakeStage::MovingObjectList, cloneState->handshakeStage);
  EXPECT_TRUE(Receive(ObjectList(HandshakeStage::MovingObjectList, 3, {4, 5, 6}), clone.get()));
  EXPECT_TRUE(SceneState::mapServerIds->empty());
  EXPECT_EQ(HandshakeStage::StationaryObjectList, cloneState->handshakeStage);

  StatePacketBuilder b;
  // The clone decodes this probe but does not execute it. It must read the body all the same to
  // reach the next record.
  Probe(b, 5);
  b.Byte(static_cast<uint8_t>(EventType::ClientStateSetProperty)).Int(77).Byte(1).Byte(static_cast<uint8_t>('x'));
  b.Byte(kEndOfEvents);
  PacketReader reader(b.bytes());
  clone->ReceiveAndExecuteEventsList(reader);
  EXPECT_TRUE(ProbeEvent::executed.empty());
  EXPECT_EQ(std::vector<ClientState*>{cloneState.get()}, ProbeClientStateEvent::executedWith);
  EXPECT_EQ(b.bytes().size(), reader.GetBytesRead());
}

// With inspectEvent set, events are decoded and handed to the callback in place of being executed.
// The client state is attached before the callback, so an inspector sees the event as Execute
// would.
TEST_F(SceneStateClientHandshakeTest, InspectorSeesEventsWithoutExecutingThem) {
  std::vector<uint8_t> seen;
  ClientState* handedState = nullptr;
  receiver->inspectEvent = [&](const SceneEvent& e) {
    seen.push_back(e.type);
    if (auto* p = dynamic_cast<const VantrelSync::EventClientStateSetProperty*>(&e)) handedState = p->clientState;
  };
  StatePacketBuilder b;
  Probe(b, 5);
  b.Byte(static_cast<uint8_t>(EventType::ClientStateSetProperty)).Int(77).Byte(0);
  b.Byte(kEndOfEvents);
  PacketReader reader(b.bytes());
  receiver->ReceiveAndExecuteEventsList(reader);
  EXPECT_EQ((std::vector<uint8_t>{static_cast<uint8_t>(ProbeEvent::kType),
                                  static_cast<uint8_t>(EventType::ClientStateSetProperty)}),
            seen);
  EXPECT_EQ(state.get(), handedState);
  EXPECT_TRUE(ProbeEvent::executed.empty());
  EXPECT_TRUE(ProbeClientStateEvent::executedWith.empty());
}

TEST_F(SceneStateClientHandshakeTest, AvatarStageRestartsTheSessionAndAdvances) {
  // Compared with null after the call but not dereferenced there. The fields the test needs are
  // copied inside the callback, while the event is certainly alive.
  const VantrelSync::EventAvatar* seen = nullptr;
  ClientState* seenState = nullptr;
  int16_t seenAvatar = 0;
  receiver->inspectEvent = [&](const SceneEvent& e) {
    seen = dynamic_cast<const VantrelSync::EventAvatar*>(&e);
    if (seen != nullptr) {
      seenState = seen->clientState;
      seenAvatar = seen->avatarID;
    }
  };
  state->handshakeStage = HandshakeStage::Avatar;
  state->packetNumber = 40;
  StatePacketBuilder b = Stage(HandshakeStage::Avatar);
  b.Byte(static_cast<uint8_t>(EventType::Avatar));
  // Sent with client id -7; the state ends up with 7. The packet number starts again from 0.
  Avatar(b, 12, -7);
  EXPECT_TRUE(Receive(b));
  ASSERT_NE(nullptr, seen);
  EXPECT_EQ(state.get(), seenState);
  EXPECT_EQ(12, seenAvatar);
  EXPECT_EQ(7, state->clientID);
  EXPECT_EQ(0, state->packetNumber);
  EXPECT_EQ(HandshakeStage::LastAnimations, state->handshakeStage);
}

// Avatar id 0 has no object yet, so the event goes to the waiting list while the stage advances.
// The handshake thus does not hang on loading, and the avatar is attached by a later pass.
TEST_F(SceneStateClientHandshakeTest, AvatarStageWaitsForAnAvatarStillLoading) {
  state->handshakeStage = HandshakeStage::Avatar;
  StatePacketBuilder b = Stage(HandshakeStage::Avatar);
  b.Byte(static_cast<uint8_t>(EventType::Avatar));
  Avatar(b, 0, 7);
  EXPECT_TRUE(Receive(b));
  EXPECT_EQ(HandshakeStage::LastAnimations, state->handshakeStage);
  ASSERT_EQ(1u, receiver->eventsToTryLater.size());
  EXPECT_TRUE(log.Contains("Couldn't execute event Avatar adding to later list."));

  engine::GameObject* avatar = engine::GameObject::Create("Avatar");
  // Gives the object id 0, the one the waiting event asks for.
  ASSERT_EQ(0, SceneState::RegisterMovingObject(avatar));
  receiver->ExecuteAnyWaitingEvents();
  EXPECT_TRUE(receiver->eventsToTryLater.empty());
  EXPECT_EQ(avatar, state->objAvatar.get());
}

// An error in this stage leaves both the stage and the client id 3 alone. A wrong type is noticed
// at once: the position in the log is 2, the stage byte and the type byte, so the body was not
// read.
TEST_F(SceneStateClientHandshakeTest, AvatarStageErrorsKeepTheStage) {
  struct Case {
    const char* name;
    uint8_t type;
    bool fullRecord;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"not an avatar event", 5, true,
       "ERROR: HandshakeStage.Avatar 5 is not an avatar event. HasFailedReads=False at 2/"},
      {"truncated record", 4, false, "ERROR: HandshakeStage.Avatar HasFailedReads=True at "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state->handshakeStage = HandshakeStage::Avatar;
    StatePacketBuilder b = Stage(HandshakeStage::Avatar);
    b.Byte(c.type);
    if (c.fullRecord) {
      Avatar(b, 12, 7);
    } else {
      b.Short(12).Short(7);
    }
    EXPECT_TRUE(Receive(b));
    EXPECT_EQ(HandshakeStage::Avatar, state->handshakeStage);
    EXPECT_EQ(3, state->clientID);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
  }
}

// An exception from Receive, unlike one from Execute, abandons the rest of the packet: event 4
// does not run and the stage stays open although 2 of 2 was the last batch. Read=10 is the stage
// byte, four header bytes and the five bytes of the first record.
TEST_F(SceneStateClientHandshakeTest, ErrorWhileDecodingEndsThePacketWithTheGuardLine) {
  state->handshakeStage = HandshakeStage::PersistentEvents;
  StatePacketBuilder b = ProbeBatch(HandshakeStage::PersistentEvents, 2, {ProbeEvent::kThrowOnReceive, 4});
  EXPECT_TRUE(Receive(b));
  EXPECT_TRUE(ProbeEvent::executed.empty());
  EXPECT_EQ(HandshakeStage::PersistentEvents, state->handshakeStage);
  EXPECT_TRUE(log.Contains("ConsoleMessage: ReceiveState ERROR: probe record brokenc=3 read=10 hs=PersistentEvents"));
}

}  // namespace
