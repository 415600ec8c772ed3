/*
 * Feeds hand-built state packets to a SceneStateClient and checks what it decodes, stores, logs
 * and asks the server for. A test appends sections to a StatePacketBuilder in wire order (header,
 * events, replaced ids, object count, flags, optional visibility, projection, entries, end
 * marker), and the fixture's Receive passes the bytes to OnClientReceiveState. Results are read
 * back from the receiver, from the ClientState it was given, from statics such as
 * SceneStateClient::visibleObjectsState, and from the captured log. The statics outlive a packet,
 * so the fixture resets them before building the receiver, and tests that send several packets
 * through one receiver must pick frame numbers it will accept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "events/EventRegistration.h"
#include "events/SceneEvent.h"
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"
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
using engine::Vector3;
using test_support::StatePacketBuilder;
using B = StatePacketBuilder;

// Converts frame numbers to game time: frame 40 is expected at 40 / 20 = 2.0 seconds.
constexpr int kServerFrameRate = 20;
// Ids from 3000 up count as unknown objects. The tests use 4000, which still has a last received
// record, and 4095, which has none.
constexpr int32_t kMovingObjects = 3000;
// Type byte of an event whose record is nothing more.
constexpr uint8_t kBodilessEvent = static_cast<uint8_t>(VantrelSync::EventType::ResetFrameCount);
// Ids with an interpolation state that no test touches unless it says so.
constexpr uint16_t kObject = 5;
constexpr uint16_t kOther = 6;
constexpr uint16_t kAvatar = 9;

// Header without events or replaced ids, `count` objects announced, float entries about the world origin.
StatePacketBuilder FloatPacket(int32_t frame, uint8_t count) {
  // The count is only announced here. The caller still appends the entries and closes the list,
  // which lets a test make the two disagree.
  StatePacketBuilder b;
  b.Header(0, frame).NoEvents().Replaced({}).ObjectsInView(count).Flags(B::kFloatsBitpack, B::kOrigin);
  b.OriginProjection(0, 0, 0);
  return b;
}

// One object at `position`, properly closed.
StatePacketBuilder OneObjectPacket(int32_t frame, uint16_t id, const Vector3& position) {
  StatePacketBuilder b = FloatPacket(frame, 1);
  // EndOfEntries writes the two-byte 0xFFFF id word that ends the list; End writes the three
  // marker bytes the receiver checks after it. Tests that cut bytes off the tail rely on these
  // sizes.
  b.EntryFloats(id, position, {0, 0, 0}).EndOfEntries().End();
  return b;
}

// Compares component by component, so the tolerance bounds each axis and not the distance between
// the points.
void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Holds one receiver wired to a client state whose handshake is already completed. The inspect
// hooks let a test watch events, replaced ids and entries while the packet is being read.
class StatePacketTest : public test_support::EngineTest {
 protected:
  StatePacketTest() {
    // Must come before the receiver and the count are set up, since tests change static fields
    // that would otherwise carry over into the next one.
    test_support::ResetReceiverStatics();
    VantrelSync::RegisterEventClasses();
    SceneState::isServer = false;
    state = std::make_unique<ClientState>();
    state->handshakeStage = HandshakeStage::Completed;
    receiver = std::make_unique<SceneStateClient>(kServerFrameRate, state.get(), nullptr);
    SceneState::movingObjectsCount = kMovingObjects;
    // The hook captures the fixture and writes to eventsSeen, so the receiver must not be used
    // once that vector is gone.
    receiver->inspectEvent = [this](const VantrelSync::SceneEvent& e) { eventsSeen.push_back(e.type); };
  }
  // The receiver holds a plain pointer to the state, so it goes first. Resetting it in the body
  // also destroys it while eventsSeen, which its hook refers to, is still alive; left to member
  // order, eventsSeen would be destroyed before it.
  ~StatePacketTest() override {
    receiver.reset();
    state.reset();
  }

  // A true result does not mean the packet was good: truncated and abandoned packets are expected
  // to return true as well, so damage has to be checked through the log or the state. Passing
  // false for firstInstance makes the receiver act as a swarm clone.
  bool Receive(std::span<const uint8_t> bytes, bool firstInstance = true) {
    PacketReader reader(bytes);
    return receiver->OnClientReceiveState(reader, firstInstance);
  }
  bool Receive(const StatePacketBuilder& b, bool firstInstance = true) { return Receive(b.bytes(), firstInstance); }

  // Returns a reference into static storage, so a test can reset an object by assigning a fresh
  // PredictPosRotScale to it.
  static PredictPosRotScale& Object(uint16_t id) { return SceneStateClient::visibleObjectsState[id]; }
  // An applied entry stores the packet's frame number in currentFrame, so a value still equal to
  // the default means nothing was decoded into the object. Being marked as replaced does not count
  // as touched.
  static bool Untouched(uint16_t id) { return Object(id).currentFrame == PredictPosRotScale{}.currentFrame; }

  // Matches only lines with this exact tag. Failed reads, the missing-avatar warning and
  // out-of-order notices use other wording and need checks of their own.
  bool AnyReceiveError() const { return log.Contains("ReceiveState ERROR"); }

  std::unique_ptr<ClientState> state;
  std::unique_ptr<SceneStateClient> receiver;
  std::vector<uint8_t> eventsSeen;
};

TEST_F(StatePacketTest, NoObjectsInViewEndsThePacketCleanly) {
  StatePacketBuilder b;
  // With zero objects announced the packet ends right after the count: no flags, projection, entry
  // list or end marker follow, and the receiver must not complain about their absence.
  b.Header(3, 40, 17).NoEvents().Replaced({}).ObjectsInView(0);

  EXPECT_TRUE(Receive(b));

  EXPECT_FALSE(AnyReceiveError());
  EXPECT_FALSE(log.Contains("HasFailedReads"));
  EXPECT_EQ(40, receiver->frameCount);
  EXPECT_DOUBLE_EQ(40.0 / kServerFrameRate, SceneState::gameTime);
  EXPECT_EQ(17, SceneState::playerCount);
  EXPECT_EQ(3, receiver->packetNumber);
  EXPECT_EQ(1, receiver->framesReceived);
  // Both byte counters start from zero in this test, so after a single packet each equals its full
  // length.
  EXPECT_EQ(static_cast<int32_t>(b.size()), receiver->receivedBytesLength);
  EXPECT_EQ(static_cast<int64_t>(b.size()), ClientStats::bytesTotalClientReceived);
}

// Events are handled whatever the frame number says, while objects, frame counter and clock follow
// it. At normal time scale a late packet is dropped and a skipped frame is applied but still
// reported; both request a compression refresh. The first packet, a very large step back and slow
// motion are accepted silently. A swarm clone leaves the objects and the frame counter alone.
TEST_F(StatePacketTest, FrameNumberDecidesWhatIsApplied) {
  struct Case {
    const char* name;
    float timeScale;
    bool firstInstance;
    int32_t current;
    int32_t packet;
    bool objectsApplied;
    int32_t frameAfter;
    bool outOfOrder;
  };
  // Twelve hours of frames, 20 * 43200 = 864000. The restart case lies one frame further back than
  // this, at 10 - 864000 - 1 = -863991, and is taken as a new numbering instead of a late packet.
  const int32_t restartGap = kServerFrameRate * 43200;
  const Case cases[] = {
      {"three behind: events only", 1.0f, true, 10, 7, false, 10, true},
      {"two ahead", 1.0f, true, 10, 12, true, 12, true},
      {"next frame", 1.0f, true, 10, 11, true, 11, false},
      {"same frame again", 1.0f, true, 10, 10, true, 10, false},
      {"first packet", 1.0f, true, 0, 5, true, 5, false},
      {"server restarted", 1.0f, true, 10, 10 - restartGap - 1, true, 10 - restartGap - 1, false},
      {"slow motion, behind", 0.5f, true, 10, 7, true, 7, false},
      {"slow motion, ahead", 0.5f, true, 10, 12, true, 12, false},
      {"swarm clone", 1.0f, false, 10, 12, false, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One receiver serves all the cases, so everything the previous case may have changed is put
    // back before the next packet.
    Object(kObject) = PredictPosRotScale{};
    eventsSeen.clear();
    log.Clear();
    state->compressionDeltaRefresh = false;
    receiver->outOfOrderFrames = 0;
    receiver->frameCount = c.current;
    // Known old values for the game time and frame start, so the checks below can tell that the
    // receiver saved them when it moved to a new frame.
    SceneState::gameTime = 1.5;
    ClientCore::timeFrameStart = 7.25f;
    engine::Time::SetTimeScale(c.timeScale);

    StatePacketBuilder b;
    const uint8_t events[] = {kBodilessEvent};
    b.Header(0, c.packet).Events(events).Replaced({}).ObjectsInView(1).Flags(B::kFloatsBitpack, B::kOrigin);
    b.OriginProjection(0, 0, 0).EntryFloats(kObject, {1, 2, 3}, {0, 0, 0}).EndOfEntries().End();

    EXPECT_TRUE(Receive(b, c.firstInstance));

    EXPECT_EQ(std::vector<uint8_t>{kBodilessEvent}, eventsSeen);
    EXPECT_EQ(c.frameAfter, receiver->frameCount);
    EXPECT_EQ(!c.objectsApplied, Untouched(kObject));
    EXPECT_EQ(c.outOfOrder, log.Contains("ConsoleMessage: OOO"));
    EXPECT_EQ(c.outOfOrder, state->compressionDeltaRefresh);
    // Only the 7 after 10 case qualifies. The skipped frame 12 is also logged as OOO but is not
    // counted in outOfOrderFrames, and the restart and slow-motion packets are older yet applied.
    const bool late = c.packet < c.current && !c.objectsApplied && c.firstInstance;
    EXPECT_EQ(late ? 1 : 0, receiver->outOfOrderFrames);
    EXPECT_EQ(late, log.Contains("Out of order packet! 7 < 10"));
    EXPECT_FALSE(AnyReceiveError());
    // The clock is checked only when the frame counter moved. For packet 12 the new game time is
    // 12 / 20 = 0.6, and the earlier 1.5 moves to lastGameTime.
    if (c.frameAfter != c.current) {
      EXPECT_DOUBLE_EQ(static_cast<double>(c.packet) / kServerFrameRate, SceneState::gameTime);
      EXPECT_DOUBLE_EQ(1.5, receiver->lastGameTime);
      EXPECT_FLOAT_EQ(7.25f, receiver->timeLastServerStateReceived);
    }
  }
}

// A pending change is remembered by the packet number it was made at, and the echo is the number
// the server returns. A positive mark at or below the echo is cleared to 0; a later one stays.
TEST_F(StatePacketTest, EchoAcknowledgesFieldOfViewChangeAndRefreshRequest) {
  struct Case {
    int16_t changedAt;
    int16_t echo;
    int16_t after;
  };
  // With echo 57, marks 57 and 50 are cleared and 58 waits. A negative mark such as -3 is left as
  // it is although it is below the echo, and a negative echo clears nothing.
  const Case cases[] = {
      {57, 57, 0}, {50, 57, 0}, {58, 57, 58}, {0, 57, 0}, {-3, 57, -3}, {100, -5, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.changedAt) + " echo " + std::to_string(c.echo));
    state->lastPacketFOVAspectChanged = c.changedAt;
    state->lastPacketDeltaRefresh = c.changedAt;
    StatePacketBuilder b;
    // Moving one frame on each time keeps the packets in order, so no out-of-order refresh request
    // interferes with the marks.
    b.Header(c.echo, receiver->frameCount + 1).NoEvents().Replaced({}).ObjectsInView(0);
    Receive(b);
    EXPECT_EQ(c.after, state->lastPacketFOVAspectChanged);
    EXPECT_EQ(c.after, state->lastPacketDeltaRefresh);
    EXPECT_EQ(c.echo, receiver->packetNumber);
  }
}

TEST_F(StatePacketTest, ReplacedIdsMarkMovingObjectsOnly) {
  std::vector<int16_t> replacedSeen;
  std::vector<int16_t> entriesSeen;
  receiver->inspectReplaced = [&](int16_t id) { replacedSeen.push_back(id); };
  // The hook has to run before the entry is decoded, so the object must still look untouched at
  // that moment.
  receiver->inspectEntry = [&](int16_t id) {
    entriesSeen.push_back(id);
    EXPECT_TRUE(Untouched(static_cast<uint16_t>(id))) << "told after decoding";
  };
  StatePacketBuilder b;
  // 3 and 4094 have a state to mark, the latter even though it is above the moving object count.
  // -1, 4095 and 8000 lie outside the range; they are still passed to the hook but must not mark
  // anything.
  b.Header(0, 1).NoEvents().Replaced({3, 4094, -1, 4095, 8000}).ObjectsInView(2).Flags(B::kFloatsBitpack, B::kOrigin);
  b.OriginProjection(0, 0, 0).EntryFloats(kOther, {}, {}).EntryFloats(kObject, {}, {}).EndOfEntries().End();

  EXPECT_TRUE(Receive(b));

  EXPECT_TRUE(Object(3).replaced);
  EXPECT_TRUE(Object(4094).replaced);
  EXPECT_FALSE(Object(0).replaced);
  EXPECT_EQ((std::vector<int16_t>{3, 4094, -1, 4095, 8000}), replacedSeen);
  EXPECT_EQ((std::vector<int16_t>{kOther, kObject}), entriesSeen);
  EXPECT_FALSE(AnyReceiveError());
}

TEST_F(StatePacketTest, EntriesLandInTheirObjects) {
  // The scale is part of an entry only for objects that allow it. If this flag did not agree with
  // the scale passed to EntryFloats below, the reader would lose its place in the following bytes.
  SceneState::movingObjects[kOther].allowScale = true;
  StatePacketBuilder b = FloatPacket(4, 3);
  b.EntryFloats(kObject, {1, 2, 3}, {0, 0, 0}).EntryFloats(kOther, {-4, 5, 6}, {0, 0, 0}, 2.5f).EndOfEntries().End();

  EXPECT_TRUE(Receive(b));

  EXPECT_EQ(Vector3(1, 2, 3), Object(kObject).posB);
  EXPECT_EQ(4, Object(kObject).currentFrame);
  EXPECT_EQ(Vector3(-4, 5, 6), Object(kOther).posB);
  EXPECT_FLOAT_EQ(2.5f, Object(kOther).lastScale);
  // Three objects were announced and two entries arrived, so 3 - 2 = 1 is left over. That
  // shortfall alone is not an error.
  EXPECT_EQ(1, receiver->omittedObjectsLastFrame);
  EXPECT_FALSE(AnyReceiveError());
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

TEST_F(StatePacketTest, ObjectLoopStopsOneEntryAfterTheAnnouncedCount) {
  // The countdown lets one entry more than announced through, then stops without the 0xFFFF word.
  StatePacketBuilder b = FloatPacket(4, 1);
  // With one object announced, ids 5 and 6 are taken and the count ends at 1 - 2 = -1. Id 7 stays
  // unread, so the end marker check meets its bytes instead of the marker.
  b.EntryFloats(kObject, {1, 0, 0}, {}).EntryFloats(kOther, {2, 0, 0}, {}).EntryFloats(7, {3, 0, 0}, {});
  b.EndOfEntries().End();

  EXPECT_TRUE(Receive(b));

  EXPECT_FALSE(Untouched(kObject));
  EXPECT_FALSE(Untouched(kOther));
  EXPECT_TRUE(Untouched(7));
  EXPECT_EQ(-1, receiver->omittedObjectsLastFrame);
  EXPECT_TRUE(log.Contains("Did not find END marker!"));
}

TEST_F(StatePacketTest, UnknownIdIsConsumedAndReported) {
  // 16-bit codes without a flag byte: position codes x, y, z, then three rotation codes.
  const uint8_t body[] = {0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F};
  StatePacketBuilder b;
  b.Header(0, 2).NoEvents().Replaced({}).ObjectsInView(2).Flags(B::kPos16 | B::kRS16, B::kOrigin);
  // The same body follows for a known object. It decodes properly only if the unknown entry was
  // consumed to its exact length.
  b.OriginProjection(0, 0, 0).Entry(4000, body).Entry(kObject, body).EndOfEntries().End();

  EXPECT_TRUE(Receive(b));

  EXPECT_TRUE(log.Contains("ConsoleMessage: id >= movingObjectsCount: 4000 >= 3000"));
  EXPECT_TRUE(Untouched(4000));
  EXPECT_FALSE(Untouched(kObject));
  // The last received record is updated even for an id without an object, while the object state
  // itself stays untouched.
  EXPECT_EQ(0x1234, receiver->lastReceiveds[4000].lpx);
  EXPECT_EQ(0x8000, receiver->lastReceiveds[4000].lpy);
  EXPECT_EQ(0x1234, receiver->lastReceiveds[kObject].lpx);
  EXPECT_FALSE(AnyReceiveError());
}

TEST_F(StatePacketTest, IdWithoutRecordAbandonsThePacket) {
  // Id 4095 is past the end of the records. An unchanged size and last element show that the
  // receiver neither grew the vector nor wrote to a neighbouring record.
  const LastReceived before = receiver->lastReceiveds.back();
  StatePacketBuilder b = FloatPacket(2, 2);
  b.EntryFloats(4095, {9, 9, 9}, {}).EntryFloats(kObject, {1, 1, 1}, {}).EndOfEntries().End();

  EXPECT_TRUE(Receive(b));

  EXPECT_TRUE(log.Contains("ReceiveState ERROR: object id 4095 has no last received record"));
  EXPECT_EQ(SceneState::maxMovingObjects, static_cast<int>(receiver->lastReceiveds.size()));
  EXPECT_EQ(before.lpx, receiver->lastReceiveds.back().lpx);
  EXPECT_TRUE(Untouched(kObject));
  // Abandoning the packet skips the closing checks too, so a missing marker must not be reported
  // on top of the real cause.
  EXPECT_FALSE(log.Contains("Did not find END marker"));
}

TEST_F(StatePacketTest, AvatarAbsenceIsReportedOnlyAfterItsFirstPackets) {
  state->avatarID = kAvatar;
  int32_t frame = 1;
  // The first 100 packets without the avatar are tolerated. The loop leaves frame at 101, the
  // number the first warning must carry.
  for (int i = 0; i < 100; ++i) Receive(OneObjectPacket(frame++, kObject, {}));
  EXPECT_FALSE(log.Contains("Did not find Avatar"));
  EXPECT_FALSE(receiver->everReceivedAvatar);

  Receive(OneObjectPacket(frame, kObject, {}));
  EXPECT_TRUE(
      log.Contains("ConsoleMessage: ReceiveState WARNING: Did not find Avatar 9 frame=101 received objs=1 "
                   "visible objs=1"));

  log.Clear();
  Receive(OneObjectPacket(++frame, kAvatar, {4, 5, 6}));
  EXPECT_TRUE(receiver->everReceivedAvatar);
  EXPECT_EQ(Vector3(4, 5, 6), Object(kAvatar).posB);
  EXPECT_FALSE(log.Contains("Did not find Avatar"));

  // Once seen, every packet without it is reported.
  Receive(OneObjectPacket(++frame, kObject, {}));
  EXPECT_TRUE(log.Contains("Did not find Avatar 9 frame=103"));
}

TEST_F(StatePacketTest, AvatarSeenFirstSetsEverReceived) {
  state->avatarID = kAvatar;
  Receive(OneObjectPacket(1, kAvatar, {1, 2, 3}));
  EXPECT_TRUE(receiver->everReceivedAvatar);
  // The allowance for early packets is not used up when the avatar is already in the first one.
  EXPECT_EQ(0, receiver->skipNotReceivedAvatarFrames);
  EXPECT_FALSE(log.Contains("Did not find Avatar"));
}

// The closing checks run after the entries have been applied, so a bad tail is logged but the
// decoded positions stay. Both cases use frame 5, which works because a repeated frame is applied
// again.
TEST_F(StatePacketTest, ClosingChecksReportButKeepWhatWasApplied) {
  struct Case {
    const char* name;
    char third;
    size_t extraBytes;
    std::string expected;
  };
  const Case cases[] = {
      {"damaged end marker", 'X', 0,
       "ConsoleMessage: ReceiveState ERROR: Did not find END marker! frame=5 c0=E c1=N c2=X"},
      {"trailing bytes", 'D', 2, "ConsoleMessage: ReceiveState ERROR: Did not read all bytes "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    Object(kObject) = PredictPosRotScale{};
    StatePacketBuilder b = FloatPacket(5, 1);
    b.EntryFloats(kObject, {1, 2, 3}, {}).EndOfEntries().EndMarker('E', 'N', c.third);
    // Taken before the extra bytes are added, so it is the amount the receiver should report as
    // read, against the larger total.
    const size_t read = b.size();
    for (size_t i = 0; i < c.extraBytes; ++i) b.Byte(0);

    EXPECT_TRUE(Receive(b));

    EXPECT_TRUE(log.Contains(c.expected));
    EXPECT_EQ(Vector3(1, 2, 3), Object(kObject).posB);
    if (c.extraBytes > 0) {
      EXPECT_TRUE(log.Contains("Did not read all bytes " + std::to_string(read) + "/" + std::to_string(b.size()) +
                               " frame=5 received objs=1 visible objs=1"));
    }
  }
}

TEST_F(StatePacketTest, TruncatedEntryKeepsTheLastReceivedRecord) {
  // A full 16-bit position cut after its x code; the object is known, or decoded into the scratch state.
  const uint8_t fullPositionOnly = 6;
  // Seven distinct values, so a single overwritten or swapped code shows up in the comparison.
  const LastReceived before{1, 2, 3, 4, 5, 6, 7};
  for (const uint16_t id : {kObject, uint16_t{4000}}) {
    SCOPED_TRACE(id);
    // Makes the second packet with frame 1 count as a first packet again.
    receiver->frameCount = 0;
    receiver->lastReceiveds[id] = before;
    StatePacketBuilder b;
    b.Header(0, 1).NoEvents().Replaced({}).ObjectsInView(1).Flags(B::kPos16 | B::kRS16 | B::kCompressDelta, B::kOrigin);
    // The flag byte and the x code 0x1234 can be read, but y is missing. Storing x at once would
    // leave lpx at 0x1234 beside the old y and z, and later deltas would build on that mix.
    b.OriginProjection(0, 0, 0).Entry(id, {fullPositionOnly, 0x34, 0x12});

    EXPECT_TRUE(Receive(b));

    const LastReceived& after = receiver->lastReceiveds[id];
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7}),
              (std::vector<uint16_t>{after.lpx, after.lpy, after.lpz, after.lrx, after.lry, after.lrz, after.ls}));
    EXPECT_TRUE(Untouched(id));
  }
}

TEST_F(StatePacketTest, DamagedPacketAsksForFullValues) {
  // The server counts every entry it sent as received; whatever the client could not take leaves its
  // codes apart from the ones the next deltas refer to.
  std::vector<uint8_t> cutInEntry = OneObjectPacket(1, kObject, {1, 2, 3}).bytes();
  // Removes the end marker (3 bytes), the end-of-list word (2) and half of the last four-byte
  // float (2).
  cutInEntry.resize(cutInEntry.size() - 2 - 3 - 2);  // into the last rotation float
  StatePacketBuilder cutBeforeCount;
  cutBeforeCount.Header(0, 1).NoEvents();
  StatePacketBuilder noObjects;
  noObjects.Header(0, 1).NoEvents().Replaced({}).ObjectsInView(0);
  StatePacketBuilder damagedMarker = FloatPacket(1, 1);
  damagedMarker.EntryFloats(kObject, {1, 2, 3}, {}).EndOfEntries().EndMarker('E', 'N', 'X');
  StatePacketBuilder trailingBytes = OneObjectPacket(1, kObject, {1, 2, 3});
  trailingBytes.Byte(0);
  StatePacketBuilder abandoned;  // a visibility section while the client has no avatar object
  abandoned.Header(0, 1).NoEvents().Replaced({}).ObjectsInView(1);
  abandoned.Flags(B::kFloatsBitpack | B::kSendVisibility, B::kOrigin).Visibility(1, 2, 3, 4, {});
  abandoned.OriginProjection(0, 0, 0).EntryFloats(kObject, {}, {}).EndOfEntries().End();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool refresh;
  };
  const Case cases[] = {
      {"good packet", OneObjectPacket(1, kObject, {1, 2, 3}).bytes(), false},
      {"no objects in view", noObjects.bytes(), false},
      {"failed read in an entry", cutInEntry, true},
      {"failed read before the object count", cutBeforeCount.bytes(), true},
      {"missing end marker", damagedMarker.bytes(), true},
      {"byte count mismatch", trailingBytes.bytes(), true},
      {"abandoned packet", abandoned.bytes(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An out-of-order packet requests a refresh as well. Starting from 0 keeps frame 1 in order,
    // so a refresh seen here comes from the damage alone.
    receiver->frameCount = 0;
    state->compressionDeltaRefresh = false;
    EXPECT_TRUE(Receive(c.bytes));
    EXPECT_EQ(c.refresh, state->compressionDeltaRefresh);
  }
}

TEST_F(StatePacketTest, FailedReadsAreReportedAtEachCheckpoint) {
  // Without an avatar id the checkpoint on the avatar's own entry could not be reached by the last
  // case.
  state->avatarID = kAvatar;
  // The notExpected text belongs to the checkpoint before the expected one. Its absence shows that
  // the failure was noticed where the bytes ran out and not earlier.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* expected;
    const char* notExpected;
  };
  StatePacketBuilder noEventEnd;
  noEventEnd.Header(0, 1);
  StatePacketBuilder shortReplaced;
  // Two replaced ids are announced but only one is written.
  shortReplaced.Header(0, 1).NoEvents().Byte(2).Short(3);
  StatePacketBuilder shortProjection;
  shortProjection.Header(0, 1).NoEvents().Replaced({}).ObjectsInView(1).Flags(B::kFloatsBitpack, B::kOrigin).Short(0);
  std::vector<uint8_t> shortAvatar = OneObjectPacket(1, kAvatar, {1, 2, 3}).bytes();
  shortAvatar.resize(shortAvatar.size() - 2 - 2 - 3);  // into its last rotation float
  const Case cases[] = {
      {"events", noEventEnd.bytes(), "HasFailedReads after events", nullptr},
      {"replaced ids", shortReplaced.bytes(), "HasFailedReads after replaced_objects", "after events"},
      {"projection", shortProjection.bytes(), "HasFailedReads before objectlist", "after replaced_objects"},
      {"avatar entry", shortAvatar, "Avatar: HasFailedReads avatarID=9 objects_received=1", "before objectlist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    EXPECT_TRUE(Receive(c.bytes));
    EXPECT_TRUE(log.Contains(c.expected));
    if (c.notExpected != nullptr) {
      EXPECT_FALSE(log.Contains(c.notExpected));
    }
  }
  // The log was cleared before the last case, so this counts that packet alone: the failed avatar
  // entry must be reported once and not repeated.
  EXPECT_EQ(1u, log.Count(LogLevel::Error, "Avatar: HasFailedReads"));
}

TEST_F(StatePacketTest, FailedReadBeforeTheListDecodesNoEntry) {
  // The projection's last float is cut short; its two bytes would read as the id word of object 0.
  StatePacketBuilder b;
  // This projection is read as six floats, camera position and then rotation. Five and a half are
  // supplied.
  b.Header(0, 1).NoEvents().Replaced({}).ObjectsInView(1).Flags(B::kFloatsBitpack, B::kNDC);
  for (int i = 0; i < 5; ++i) b.Float(0);
  b.Short(0);
  Receive(b);
  EXPECT_TRUE(log.Contains("HasFailedReads before objectlist"));
  EXPECT_TRUE(Untouched(0));
  EXPECT_EQ(1, receiver->omittedObjectsLastFrame);
}

TEST_F(StatePacketTest, VisibilitySectionFillsTheClientState) {
  engine::GameObject* avatar = engine::GameObject::Create("Avatar");
  avatar->transform()->SetPosition({7, 2, 8});
  state->objAvatar = avatar;
  // Five stale cells give the vector enough room for the three that arrive. The unchanged data
  // pointer checked below shows that the receiver reuses the storage instead of allocating per
  // packet.
  state->visibleGridCells = {9, 9, 9, 9, 9};
  const int16_t* storage = state->visibleGridCells.data();
  StatePacketBuilder b;
  b.Header(0, 1).NoEvents().Replaced({}).ObjectsInView(1).Flags(B::kFloatsBitpack | B::kSendVisibility, B::kOrigin);
  b.Visibility(120.5f, -3, 4, 900, {-2, 17, 300}).OriginProjection(0, 0, 0);
  b.EntryFloats(kObject, {}, {}).EndOfEntries().End();

  EXPECT_TRUE(Receive(b));

  EXPECT_FLOAT_EQ(120.5f, state->farthest);
  // Only x and z travel in the packet. The height is taken from the avatar, 2 + 0.25 = 2.25, which
  // is why it needs a position first.
  EXPECT_EQ(Vector3(-3, 2.25f, 4), state->camLookAt);
  EXPECT_FLOAT_EQ(900, state->lookAtClipDistanceSq);
  EXPECT_EQ((std::vector<int16_t>{-2, 17, 300}), state->visibleGridCells);
  EXPECT_EQ(storage, state->visibleGridCells.data());
  EXPECT_FALSE(AnyReceiveError());
}

TEST_F(StatePacketTest, VisibilitySectionWithoutAvatarAbandonsThePacket) {
  StatePacketBuilder b;
  b.Header(0, 1).NoEvents().Replaced({}).ObjectsInView(1).Flags(B::kFloatsBitpack | B::kSendVisibility, B::kOrigin);
  b.Visibility(120.5f, -3, 4, 900, {1}).OriginProjection(0, 0, 0);
  b.EntryFloats(kObject, {}, {}).EndOfEntries().End();

  EXPECT_TRUE(Receive(b));

  EXPECT_TRUE(log.Contains("ReceiveState ERROR: visibility section without an avatar object"));
  // The section is rejected as a whole: even the distance, which does not depend on the avatar, is
  // left unset.
  EXPECT_FLOAT_EQ(0, state->farthest);
  EXPECT_TRUE(Untouched(kObject));
}

TEST_F(StatePacketTest, RangeFactorReachesTheClipDistance) {
  // Float entries are scaled by s = 1 - K / (K + D), so a full-range value lands at the clip distance D;
  // without K the factor is 1 and spherical distances are linear in D.
  ClientState::visibilityClipDistance = 256;
  struct Case {
    const char* name;
    float k;
    uint8_t projection;
    Vector3 sent;
    Vector3 expected;
  };
  const Case cases[] = {
      {"inverse map, far side", 32, B::kOriginInverse, {1, 0, 0}, {10 + 256, 0, 0}},
      {"inverse map, near side", 32, B::kOriginInverse, {-1, 0, 0}, {10 - 256, 0, 0}},
      {"spherical, full range", 32, B::kSpherical, {0, 0, 1}, {10, 0, 256}},
      {"spherical without K", 0, B::kSpherical, {0, 0, 0.5f}, {10, 0, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientState::SphericalK = c.k;
    StatePacketBuilder b;
    b.Header(0, receiver->frameCount + 1).NoEvents().Replaced({}).ObjectsInView(1);
    b.Flags(B::kFloatsBitpack, c.projection).OriginProjection(10, 0, 0);
    b.EntryFloats(kObject, c.sent, {}).EndOfEntries().End();
    Receive(b);
    ExpectNear(c.expected, Object(kObject).posB, 0.05f);
  }
}

// Projects a known point with matrices built here, sends the result and expects the receiver to
// turn it back into the same world position. It runs once with the lens of the receiver's own
// projecting camera and once with that of a client camera.
TEST_F(StatePacketTest, NdcPositionsRoundTripThroughTheProjectingCamera) {
  struct Case {
    const char* name;
    bool clientCamera;
  };
  for (const Case& c : {Case{"own lens", false}, Case{"client camera's lens", true}}) {
    SCOPED_TRACE(c.name);
    engine::Camera* client = nullptr;
    if (c.clientCamera) {
      client = engine::GameObject::Create("ClientCamera")->AddComponent<engine::Camera>();
      client->SetFieldOfView(70);
      client->SetAspect(1.5f);
    }
    // Null selects the projecting camera's own lens. Otherwise field of view and aspect must come
    // from the client camera, here 70 and 1.5.
    receiver->cameraClient = client;
    const float fov = c.clientCamera ? 70.0f : receiver->cameraProjecting->fieldOfView();
    const float aspect = c.clientCamera ? 1.5f : receiver->cameraProjecting->aspect();
    const float halfTurn = 0.6f;
    const Vector3 cameraPos(10, 2, -5);
    // Only x, y and z of the unit quaternion are sent, and the receiver has to rebuild w. For a
    // turn of 1.2 radians y is sin(0.6) and w must come back as cos(0.6), about 0.825.
    const Vector3 cameraRot(0, std::sin(halfTurn), 0);

    // The server's side: project with P * V of the same camera, then divide by w.
    const float g = 1 / std::tan(fov * 0.5f * 3.14159265f / 180);
    const float n = ClientState::CameraNearDistance;
    const float f = ClientState::visibilityClipDistance;
    engine::Matrix4x4 p = engine::Matrix4x4::zero();
    p(0, 0) = g / aspect;
    p(1, 1) = g;
    p(2, 2) = (f + n) / (n - f);
    p(2, 3) = 2 * f * n / (n - f);
    // Makes clip w equal to minus the view-space z, so points in front of the camera need a
    // negative z. The z flip in the view matrix provides that.
    p(3, 2) = -1;
    const engine::Quaternion q(0, std::sin(halfTurn), 0, std::cos(halfTurn));
    // Three right, two up and twenty ahead of the camera. In view space this is (3, 2, -20), so w
    // is 20 and the division is well away from zero.
    const Vector3 world = cameraPos + q * Vector3(3, 2, 20);
    const engine::Matrix4x4 v =
        engine::Matrix4x4::Scale({1, 1, -1}) * engine::Matrix4x4::TRS(cameraPos, q, {1, 1, 1}).inverse();
    const engine::Vector4 clip = p * v * engine::Vector4(world.x, world.y, world.z, 1);
    const Vector3 ndc(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);

    StatePacketBuilder b;
    b.Header(0, receiver->frameCount + 1).NoEvents().Replaced({}).ObjectsInView(1).Flags(B::kFloatsBitpack, B::kNDC);
    b.NdcProjection(cameraPos, cameraRot).EntryFloats(kObject, ndc, {}).EndOfEntries().End();

    EXPECT_TRUE(Receive(b));

    const engine::Matrix4x4 actual = receiver->cameraProjecting->projectionMatrix();
    // The matrix is compared on its own first, so a lens error is not mistaken for a mistake in
    // decoding the position.
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 4; ++col) EXPECT_NEAR(p(row, col), actual(row, col), 1e-5f) << row << "," << col;
    }
    const engine::Quaternion placed = receiver->objProjectingCamera->transform()->rotation();
    EXPECT_NEAR(std::cos(halfTurn), placed.w, 1e-6f);
    ExpectNear(cameraPos, receiver->objProjectingCamera->transform()->position(), 1e-5f);
    // Looser than the matrix check because the position passes through a projection, a division
    // and their inverse in single precision.
    ExpectNear(world, Object(kObject).posB, 2e-3f);
    EXPECT_FALSE(AnyReceiveError());
  }
}

TEST_F(StatePacketTest, VerboseLinesForTheFirstPacketOnly) {
  StatePacketBuilder b = FloatPacket(1, 1);
  b.EntryFloats(kObject, {}, {}).EndOfEntries().End();
  Receive(b);
  // These are matched as substrings at Info level. The length and read count come from the
  // packet's real size, so the list stays valid if the builder's layout changes.
  for (const std::string& line :
       {"Recieving first frame: length=" + std::to_string(b.size()), std::string("packetNumber=0"),
        std::string("packetFrameCount=1"), std::string("replaced_objects=0"), std::string("objectsInView=1"),
        std::string("packet_bitpack_flags=19 packet_encoding_flags=0"),
        "End first received frame: read=" + std::to_string(b.size()) + " failed=False"}) {
    EXPECT_TRUE(log.Contains(LogLevel::Info, line)) << line;
  }

  log.Clear();
  // A second packet on the same receiver must not repeat the lines, which would otherwise flood
  // the log.
  Receive(FloatPacket(2, 0));
  EXPECT_FALSE(log.Contains("first frame"));
  EXPECT_FALSE(log.Contains("packetNumber="));
}

}  // namespace
