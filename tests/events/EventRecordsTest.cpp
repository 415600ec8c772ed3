/*
 * Pins the byte layout of the scene event records and what receiving them does to the event. A
 * table pairs a factory for a filled-in event with its bytes worked out by hand; the round-trip
 * and truncation tests both walk it, through SendBytes and ReceiveRecord. The remaining tests look
 * at single events whose values change on the way: rebuilt rotations, quantised sound positions,
 * packed volume and loop, trimmed nicknames. Registered event classes and world bounds are static
 * state, so the fixture sets them up before each test and clears them afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "events/EventAnim.h"
#include "events/EventAvatar.h"
#include "events/EventChatMessage.h"
#include "events/EventClientStateSetProperty.h"
#include "events/EventClientUIAction.h"
#include "events/EventComponentEnable.h"
#include "events/EventComponentEnableWithPosition.h"
#include "events/EventComponentInvokeMethod.h"
#include "events/EventComponentInvokeMethodWithArgs.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventComponentSetPropertyProperty.h"
#include "events/EventInstantiatePrefab.h"
#include "events/EventInstantiatePrefabPool.h"
#include "events/EventLoadScene.h"
#include "events/EventMaterial.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "events/EventRegistration.h"
#include "events/EventResetFrameCount.h"
#include "events/EventResyncTime.h"
#include "events/EventSound.h"
#include "events/EventSoundStop.h"
#include "events/EventTimeScale.h"
#include "events/EventWorldSize.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"

using namespace VantrelSync;

namespace {

using Bytes = std::vector<uint8_t>;
using Sample = std::function<std::unique_ptr<SceneEvent>()>;

// Wraps a fill function into a factory that builds a fresh T on each call, so tests that use the
// same row never share an event. The fill function is captured by value because the factory
// outlives the call to Make.
template <class T, class Fill>
Sample Make(Fill fill) {
  return [fill] {
    auto event = std::make_unique<T>();
    fill(*event);
    return std::unique_ptr<SceneEvent>(std::move(event));
  };
}

// Returns a copy of just the bytes written, since the writer works on a local buffer. A record
// over 600 bytes would show up as a failed write here.
Bytes SendBytes(const SceneEvent& event) {
  std::array<uint8_t, 600> buffer{};
  PacketWriter writer(buffer);
  event.Send(writer);
  EXPECT_FALSE(writer.HasFailedWrites());
  return Bytes(writer.Written().begin(), writer.Written().end());
}

// Creates the event named by the record's type byte and reads the body after it, as the decoders do.
// Without `failed` the record must read cleanly.
std::unique_ptr<SceneEvent> ReceiveRecord(const Bytes& record, bool* failed = nullptr) {
  // An unknown type byte gives null, which the caller has to check. An empty record throws from
  // at() instead.
  std::unique_ptr<SceneEvent> event = SceneEvent::CreateEvent(record.at(0));
  if (!event) return nullptr;
  // The type byte has already been used to pick the class, so the body starts at offset 1. The
  // reader only views `record`, which stays alive for the whole call.
  PacketReader reader(std::span<const uint8_t>(record).subspan(1));
  event->Receive(reader);
  if (failed)
    *failed = reader.HasFailedReads();
  else
    EXPECT_FALSE(reader.HasFailedReads());
  return event;
}

// The world bounds of every record case; the hand-worked sound codes below use them.
const engine::Vector3 WorldMin{-100.0f, 0.0f, -100.0f};
const engine::Vector3 WorldMax{100.0f, 50.0f, 100.0f};

class EventRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Events are created here from their type byte, so the classes have to be registered before a
    // test calls ReceiveRecord.
    RegisterEventClasses();
    EventWorldSize::worldMin = WorldMin;
    EventWorldSize::worldMax = WorldMax;
  }
  void TearDown() override {
    // Bounds left behind would change the sound codes of a later test, as positions are quantised
    // over them.
    EventWorldSize::ResetStatics();
    SceneEvent::ResetStatics();
  }
};

// Holds a factory rather than an event, so a row can be sampled more than once without one test
// seeing another's changes.
struct RecordCase {
  const char* name;
  Sample sample;
  // The record worked out by hand from the wire layout.
  Bytes bytes;
};

// One row per event type. Multi-byte numbers little-endian; floats: 1 = 00 00 80 3F, 2 = 00 00 00 40,
// 3 = 00 00 40 40, 0.5 = 00 00 00 3F, -0.5 = 00 00 00 BF, -2 = 00 00 00 C0, 50 = 00 00 48 42,
// 100 = 00 00 C8 42, -100 = 00 00 C8 C2.
std::vector<RecordCase> RecordCases() {
  return {
      {"LoadScene",
       Make<EventLoadScene>([](auto& e) { e.scene_name = "Arena"; }),
       {0x00, 0x05, 'A', 'r', 'e', 'n', 'a'}},
      {"InstantiatePrefabPool",
       Make<EventInstantiatePrefabPool>([](auto& e) {
         e.prefab = "Ball";
         // The count takes two bytes, so 3 ends the record as 03 00.
         e.count = 3;
       }),
       {0x01, 0x04, 'B', 'a', 'l', 'l', 0x03, 0x00}},
      {"InstantiatePrefab",
       Make<EventInstantiatePrefab>([](auto& e) {
         // Strings go out as one length byte and then their characters, with no terminator: 4 for
         // "Ball", 6 for "Ball_7".
         e.prefab = "Ball";
         e.name = "Ball_7";
       }),
       {0x02, 0x04, 'B', 'a', 'l', 'l', 0x06, 'B', 'a', 'l', 'l', '_', '7'}},
      {"ResyncTime", Make<EventResyncTime>([](auto& e) { e.delay_ms = 40; }), {0x03, 0x28}},
      // w < 0 goes out as the same rotation with x, y, z negated.
      {"Avatar",
       Make<EventAvatar>([](auto& e) {
         // The record is 38 bytes: type 1, avatar id 2, client id 2, player id 8, position 12,
         // rotation 12 and mode 1. Only x, y and z of the rotation are sent; the receiver works
         // out w.
         e.avatarID = 7;
         e.clientID = -3;
         // The low word 0x0000002A goes first as 2A 00 00 00, then the high word 0x0A000001 as 01
         // 00 00 0A.
         e.playerID = 0x0A000001'0000002Aull;
         e.pos = {1.0f, 2.0f, 3.0f};
         e.rot = {0.5f, 0.5f, 0.5f, -0.5f};
         e.clientUIMode = 3;
       }),
       {0x04, 0x07, 0x00, 0xFD, 0xFF, 0x2A, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0A,
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00,
        0x00, 0x00, 0xBF, 0x00, 0x00, 0x00, 0xBF, 0x00, 0x00, 0x00, 0xBF, 0x03}},
      {"Anim",
       Make<EventAnim>([](auto& e) {
         e.obj_id = 7;
         e.anim_id = 255;
       }),
       {0x05, 0x07, 0x00, 0xFF}},
      // Over x -100..100 the origin is code 32767; y 150 is clamped to the top of 0..50; z -100 is 0.
      {"Sound",
       Make<EventSound>([](auto& e) {
         // The fields before the position take 6 bytes: type 1, object id 2, clip id 2, volume and
         // loop 1. Each axis of the position then adds a two-byte code, for 12 in total.
         e.obj_id = 2;
         e.clip_id = 4;
         e.volume_loop = 0x85;
         e.pos = {0.0f, 150.0f, -100.0f};
       }),
       {0x06, 0x02, 0x00, 0x04, 0x00, 0x85, 0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x00}},
      {"SoundStop", Make<EventSoundStop>([](auto& e) { e.obj_id = -2; }), {0x07, 0xFE, 0xFF}},
      {"Material",
       Make<EventMaterial>([](auto& e) {
         e.obj_id = 3;
         e.material_id = 254;
       }),
       {0x08, 0x03, 0x00, 0xFE}},
      {"ComponentSetProperty",
       Make<EventComponentSetProperty>([](auto& e) {
         // The object id goes out as 34 12 and the hash as 44 33 22 11, with the single component
         // byte between them.
         e.obj_id = 0x1234;
         e.component_idx = 3;
         e.property_hash = 0x11223344;
         e.value = "On";
       }),
       {0x09, 0x34, 0x12, 0x03, 0x44, 0x33, 0x22, 0x11, 0x02, 'O', 'n'}},
      // The second hash follows the string field.
      {"ComponentSetPropertyProperty",
       Make<EventComponentSetPropertyProperty>([](auto& e) {
         e.obj_id = 5;
         e.component_idx = 1;
         // Hashes are signed, so -2 becomes FE FF FF FF. The value is left empty and still sends
         // its length byte, the 00 between the two hashes.
         e.property_hash = -2;
         e.property2_hash = 0x01020304;
       }),
       {0x0A, 0x05, 0x00, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x04, 0x03, 0x02, 0x01}},
      {"ComponentInvokeMethod",
       Make<EventComponentInvokeMethod>([](auto& e) {
         // 300 is 0x012C, sent as 2C 01; an id above 255 shows that the second byte is used.
         e.obj_id = 300;
         e.component_idx = 4;
         e.method_hash = 0x7FFFFFFF;
       }),
       {0x0B, 0x2C, 0x01, 0x04, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"ComponentInvokeMethodWithArgs",
       Make<EventComponentInvokeMethodWithArgs>([](auto& e) {
         // The component index is left at its default and still takes its place in the record, as
         // the 00 before the hash.
         e.obj_id = 1;
         e.method_hash = 1;
         e.args = "1,2";
       }),
       {0x0C, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, '1', ',', '2'}},
      {"ClientUIAction",
       Make<EventClientUIAction>([](auto& e) { e.action = "Join"; }),
       {0x0D, 0x04, 'J', 'o', 'i', 'n'}},
      {"ClientStateSetProperty",
       Make<EventClientStateSetProperty>([](auto& e) {
         e.property_hash = 0x0A0B0C0D;
         e.value = "3";
       }),
       {0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 0x01, '3'}},
      // The length counts UTF-8 bytes: e-acute is two.
      {"ChatMessage", Make<EventChatMessage>([](auto& e) { e.message = "h\u00e9"; }), {0x0F, 0x03, 'h', 0xC3, 0xA9}},
      {"PlayerState", Make<EventPlayerState>([](auto& e) { e.state = 1; }), {0x10, 0x01}},
      {"Nickname", Make<EventNickname>([](auto& e) { e.nickname = "Ann"; }), {0x11, 0x03, 'A', 'n', 'n'}},
      {"ResetFrameCount", Make<EventResetFrameCount>([](auto&) {}), {0x12}},
      {"WorldSize", Make<EventWorldSize>([](auto&) {}), {0x13, 0x00, 0x00, 0xC8, 0xC2, 0x00, 0x00, 0x00, 0x00,
                                                         0x00, 0x00, 0xC8, 0xC2, 0x00, 0x00, 0xC8, 0x42, 0x00,
                                                         0x00, 0x48, 0x42, 0x00, 0x00, 0xC8, 0x42}},
      // The client writes true as 255.
      {"ComponentEnable",
       Make<EventComponentEnable>([](auto& e) {
         e.obj_id = -1;
         e.component_idx = 2;
         e.value = true;
       }),
       {0x14, 0xFF, 0xFF, 0x02, 0xFF}},
      {"ComponentEnableWithPosition",
       Make<EventComponentEnableWithPosition>([](auto& e) {
         // The two 00 bytes between the object id and the position come from fields left at their
         // defaults.
         e.obj_id = 10;
         e.pos = {1.0f, -2.0f, 0.5f};
       }),
       {0x15, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F}},
      {"TimeScale", Make<EventTimeScale>([](auto& e) { e.timeScale = 0.5f; }), {0x16, 0x00, 0x00, 0x00, 0x3F}},
  };
}

// Sends each sample, compares it with the hand-made bytes, then reads it back and sends it again.
// The fixed bytes matter because Send and Receive could share the same mistake and still agree
// with each other.
TEST_F(EventRecordsTest, SendWritesTheLayoutAndReceiveReadsItBack) {
  for (const RecordCase& c : RecordCases()) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<SceneEvent> sample = c.sample();
    const Bytes sent = SendBytes(*sample);
    EXPECT_EQ(sent, c.bytes);
    // GetDataSize counts the type byte as well as the body, so ResetFrameCount, which has no body,
    // reports 1.
    EXPECT_EQ(static_cast<size_t>(sample->GetDataSize()), sent.size());

    // Read into a fresh event of the class its type byte names: the same fields send the same bytes.
    const std::unique_ptr<SceneEvent> received = ReceiveRecord(sent);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->type, sample->type);
    // Comparing bytes instead of fields lets one check serve every event class. Receiving the
    // WorldSize row also sets the world bounds, but to the values the fixture already holds, so
    // the other rows are not disturbed.
    EXPECT_EQ(SendBytes(*received), sent);
    EXPECT_EQ(received->GetDataSize(), sample->GetDataSize());
  }
}

TEST_F(EventRecordsTest, TruncatedRecordsSetHasFailedReads) {
  for (const RecordCase& c : RecordCases()) {
    // Starts at 1 because the type byte is needed to choose the class, and stops one short of the
    // full record. ResetFrameCount is a single byte long, so it has no cut to try.
    for (size_t length = 1; length < c.bytes.size(); ++length) {
      SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(length));
      bool failed = false;
      ReceiveRecord(Bytes(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(length)), &failed);
      EXPECT_TRUE(failed);
    }
  }
}

TEST_F(EventRecordsTest, FreshEventsStartFromTheirWireDefaults) {
  const auto sound = SceneEvent::CreateEvent(static_cast<uint8_t>(SceneEvent::EventType::Sound));
  ASSERT_NE(dynamic_cast<EventSound*>(sound.get()), nullptr);
  // 63 is 0x3F: the top bit is clear, so the sound does not loop, and the low seven bits give a
  // volume of 126/255.
  EXPECT_EQ(static_cast<EventSound&>(*sound).volume_loop, 63);
  for (const auto type : {SceneEvent::EventType::InstantiatePrefab, SceneEvent::EventType::InstantiatePrefabPool}) {
    const auto event = SceneEvent::CreateEvent(static_cast<uint8_t>(type));
    const auto* instantiate = dynamic_cast<InstantiatePrefabCommon*>(event.get());
    ASSERT_NE(instantiate, nullptr);
    // The flag is not part of either prefab record, so the constructor's default is what a
    // received event ends up with.
    EXPECT_TRUE(instantiate->create_activated);
  }
}

TEST_F(EventRecordsTest, EnableReadsAnyNonzeroByteAsTrue) {
  const struct {
    uint8_t byte;
    bool value;
  } cases[] = {{0, false}, {1, true}, {0x80, true}, {255, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    // The body is object id 1, component 0 and then the flag byte under test. Send writes 255 for
    // true, but other nonzero values have to be accepted as well.
    const auto event = ReceiveRecord({0x14, 0x01, 0x00, 0x00, c.byte});
    EXPECT_EQ(static_cast<EventComponentEnable&>(*event).value, c.value);
  }
}

// The receiver computes w as the square root of 1 - x² - y² - z². For (0, 0.6, 0) that is
// sqrt(0.64) = 0.8. Three times 0.6 gives a sum of 1.08, and the negative remainder has to become
// 0 rather than NaN. Since the root is never negative, a rotation with negative w must be sent
// with x, y and z negated to stay the same rotation.
TEST_F(EventRecordsTest, AvatarRebuildsTheNonNegativeW) {
  const struct {
    const char* name;
    engine::Quaternion sent;
    engine::Quaternion received;
  } cases[] = {
      {"negative w arrives positive, same rotation", {0.5f, 0.5f, 0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f, 0.5f}},
      {"positive w unchanged", {0.0f, 0.6f, 0.0f, 0.8f}, {0.0f, 0.6f, 0.0f, 0.8f}},
      {"over-long x, y, z give w 0", {0.6f, 0.6f, 0.6f, 0.1f}, {0.6f, 0.6f, 0.6f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventAvatar avatar;
    avatar.rot = c.sent;
    const auto event = ReceiveRecord(SendBytes(avatar));
    const engine::Quaternion& rot = static_cast<EventAvatar&>(*event).rot;
    // The comparison allows a few units of rounding, because w comes out of a subtraction and a
    // square root.
    EXPECT_FLOAT_EQ(rot.x, c.received.x);
    EXPECT_FLOAT_EQ(rot.y, c.received.y);
    EXPECT_FLOAT_EQ(rot.z, c.received.z);
    EXPECT_FLOAT_EQ(rot.w, c.received.w);
  }
}

TEST_F(EventRecordsTest, AvatarSplitsThePlayerIdIntoLowAndHighWords) {
  // Row 4 is Avatar. The index is fixed, so a row added or moved ahead of it in RecordCases has to
  // be matched here.
  const auto event = ReceiveRecord(SendBytes(*RecordCases()[4].sample()));
  const auto& avatar = static_cast<EventAvatar&>(*event);
  EXPECT_EQ(avatar.playerID, 0x0A000001'0000002Aull);
  EXPECT_EQ(avatar.avatarID, 7);
  EXPECT_EQ(avatar.clientID, -3);
  EXPECT_EQ(avatar.clientUIMode, 3);
  EXPECT_TRUE(avatar.pos.Equals({1.0f, 2.0f, 3.0f}));
}

// Each axis maps its world range to 0..65535, clamped at both ends. For x = 0 over -100..100 the
// result is 0.5 * 65535 = 32767.5, and the fraction is dropped, giving 32767.
TEST_F(EventRecordsTest, SoundPositionIsQuantisedOverTheWorldBounds) {
  const struct {
    float x;
    uint16_t code;
  } cases[] = {{0.0f, 32767}, {150.0f, 65535}, {100.0f, 65535}, {-100.0f, 0}, {-250.0f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EventSound sound;
    sound.pos = {c.x, 0.0f, 0.0f};
    const Bytes record = SendBytes(sound);
    // The x code follows the six bytes of type, object id, clip id and volume, low byte first.
    EXPECT_EQ(record[6] | record[7] << 8, c.code);
  }

  // The origin comes back a little below 0: -100 + 200 * 32767 / 65535 in single precision.
  EventSound sound;
  const auto event = ReceiveRecord(SendBytes(sound));
  const float x = static_cast<EventSound&>(*event).pos.x;
  // Compared exactly, so the expected value uses the same single-precision steps, including the
  // multiplication by 1/65535. The result is about -0.0015.
  EXPECT_EQ(x, -100.0f + 200.0f * 32767.0f * (1.0f / 65535.0f));
  EXPECT_LT(x, 0.0f);
  EXPECT_GT(x, -0.01f);
}

TEST_F(EventRecordsTest, SoundWithoutWorldBoundsArrivesAtTheOrigin) {
  // Drops the bounds that SetUp installed. With no extent to quantise over, sending must give code
  // 0 on each axis and receiving must ignore whatever codes arrive.
  EventWorldSize::ResetStatics();
  EventSound sound;
  sound.pos = {12.0f, -3.0f, 7.5f};
  const Bytes record = SendBytes(sound);
  EXPECT_EQ(Bytes(record.begin() + 6, record.end()), Bytes(6, 0));

  // The position codes are nonzero on purpose: 34 12, FF FF and 01 00 still have to give the
  // origin.
  const Bytes received{0x06, 0x00, 0x00, 0xFF, 0xFF, 0x3F, 0x34, 0x12, 0xFF, 0xFF, 0x01, 0x00};
  EXPECT_TRUE(static_cast<EventSound&>(*ReceiveRecord(received)).pos.Equals(engine::Vector3::zero()));
}

// The top bit is the loop flag and the low seven bits, doubled, are the volume in 255ths. 255
// gives 127 * 2 = 254 with loop on, and 128 gives a looping sound at volume 0. The loudest value
// is therefore 254/255, not 1.
TEST_F(EventRecordsTest, SoundVolumeAndLoopComeFromOneByte) {
  const struct {
    uint8_t volume_loop;
    float volume;
    bool loop;
  } cases[] = {{255, 254.0f / 255.0f, true}, {128, 0.0f, true}, {63, 126.0f / 255.0f, false}, {0, 0.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.volume_loop));
    EventSound sound;
    sound.volume_loop = c.volume_loop;
    EXPECT_EQ(sound.volume(), c.volume);
    EXPECT_EQ(sound.loop(), c.loop);
  }
}

TEST_F(EventRecordsTest, WorldSizeTakesEffectOnReceiveAndIgnoresACutRecord) {
  const Bytes record = SendBytes(EventWorldSize());
  // Without this the final comparison would pass on the fixture's own bounds even if Receive
  // stored nothing.
  EventWorldSize::ResetStatics();

  ReceiveRecord(record);
  EXPECT_TRUE(EventWorldSize::worldMin.Equals(WorldMin));
  EXPECT_TRUE(EventWorldSize::worldMax.Equals(WorldMax));

  // A cut record leaves the last bounds, which every later position is quantised over.
  const Bytes cut{0x13, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F};
  bool failed = false;
  ReceiveRecord(cut, &failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(EventWorldSize::worldMin.Equals(WorldMin));
  EXPECT_TRUE(EventWorldSize::worldMax.Equals(WorldMax));
}

// Trimming works on characters, not bytes: the no-break space takes two bytes in UTF-8 and the
// ideographic space three, and both must go without damaging a multi-byte letter next to them. A
// name made up of spaces arrives empty, so an empty nickname is a possible result.
TEST_F(EventRecordsTest, NicknameIsTrimmedOfWhiteSpaceOnReceive) {
  const struct {
    const char* name;
    std::string sent;
    std::string received;
  } cases[] = {
      {"spaces", "  Ann  ", "Ann"},
      {"tab, line feed, carriage return", "\t\nAnn\r", "Ann"},
      {"no-break and ideographic spaces", "\u00a0Ann\u3000", "Ann"},
      {"inner spaces kept", "A n n", "A n n"},
      {"only spaces", "   ", ""},
      {"multi-byte letter at the end", " Zo\u00eb ", "Zo\u00eb"},
      {"zero-width space is no white space", "\u200bAnn", "\u200bAnn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EventNickname nickname;
    nickname.nickname = c.sent;
    const auto event = ReceiveRecord(SendBytes(nickname));
    EXPECT_EQ(static_cast<EventNickname&>(*event).nickname, c.received);
  }
}

}  // namespace
