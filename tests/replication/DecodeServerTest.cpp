/*
 * Feeds server packets, written as lines of hex text, to the server decoder and checks the JSON
 * line it gives for each one, along with the exit code and the error text. Packets are built with
 * StatePacketBuilder or from events that write themselves, turned into text by Hex, and run
 * through Decode, which hands the parsed output back as an Outcome. State carries over from line
 * to line within a run: the handshake stage, the newest frame, the last values of each object and
 * the world bounds. The order of the input lines is therefore part of what each test checks.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "events/EventAnim.h"
#include "events/EventAvatar.h"
#include "events/EventChatMessage.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventLoadScene.h"
#include "events/EventSound.h"
#include "events/EventTimeScale.h"
#include "events/EventWorldSize.h"
#include "platform/transport/PacketWriter.h"
#include "replication/BitPacker.h"
#include "support/StatePacketBuilder.h"
#include "wire/DecodeServer.h"
#include "wire/WireCommands.h"

namespace {

using test_support::StatePacketBuilder;
using B = StatePacketBuilder;
// Ordered: the output keeps its keys in a documented order.
using Json = nlohmann::ordered_json;

// Result of one run. The tests read lines[i] as the answer to input[i], so they check the number
// of lines before they index. A malformed packet is reported in its own line and leaves code at 0;
// bad options give a nonzero code and text in err.
struct Outcome {
  int code = 0;
  std::vector<Json> lines;
  std::string err;
};

// Runs the command on string streams. Each input gets its own newline, so an empty string reaches
// the decoder as an empty line instead of vanishing.
Outcome Decode(const DecodeServerOptions& options, const std::vector<std::string>& input) {
  std::string text;
  for (const std::string& line : input) text += line + "\n";
  std::istringstream in(text);
  std::ostringstream out;
  std::ostringstream err;
  Outcome run;
  run.code = WireCommands::DecodeServer(options, in, out, err);
  run.err = err.str();
  std::istringstream lines(out.str());
  // Parsing throws when a line is not valid JSON, so output that is broken in form fails the test
  // here, before any field is compared.
  for (std::string line; std::getline(lines, line);) run.lines.push_back(Json::parse(line));
  return run;
}

std::string Hex(const StatePacketBuilder& b) {
  std::string text;
  // Two digits and the terminating null that snprintf writes. The 02 in the format keeps the
  // leading zero: byte 5 becomes "05", and without it the digits of all later bytes would shift.
  char pair[3];
  for (const uint8_t byte : b.bytes()) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// One event record (type byte and body) as the server's writer puts it on the wire.
std::vector<uint8_t> Record(const VantrelSync::SceneEvent& event) {
  std::array<uint8_t, 512> buffer{};
  PacketWriter writer(buffer);
  event.Send(writer);
  const auto written = writer.Written();
  // Copies the written part out of the local buffer, so the returned bytes outlive it. The length
  // is what the event wrote, not the 512 bytes of the buffer.
  return {written.begin(), written.end()};
}

// Joins the records in argument order with nothing between them. No count is added, so the caller
// has to put the matching number in the head of the batch, as Batch(2, 2, 2) does for two events.
std::vector<uint8_t> Records(std::initializer_list<const VantrelSync::SceneEvent*> events) {
  std::vector<uint8_t> bytes;
  for (const VantrelSync::SceneEvent* e : events) {
    const std::vector<uint8_t> record = Record(*e);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// The head of a handshake batch: stage byte, entries not yet sent before it, entries in it.
StatePacketBuilder Batch(uint8_t stage, uint16_t remaining, uint16_t count) {
  StatePacketBuilder b;
  b.Byte(stage).UShort(remaining).UShort(count);
  return b;
}

// JSON numbers are read as double and narrowed to float, so that the comparison is made at the
// precision the values had on the wire. Whole numbers such as 1 convert too; a string such as
// "NaN" throws.
float F(const Json& value) { return static_cast<float>(value.get<double>()); }

void ExpectVector(const Json& value, std::initializer_list<float> expected) {
  // The size check comes first because the loop indexes value without a bounds check. A failed
  // assertion leaves only this helper; the calling test carries on with its next line.
  ASSERT_EQ(value.size(), expected.size()) << value;
  size_t i = 0;
  for (const float e : expected) EXPECT_FLOAT_EQ(F(value[i++]), e) << value;
}

std::vector<std::string> Log(const Json& line) { return line.at("log").get<std::vector<std::string>>(); }

// Position codes at 16 bits, Origin projection at (0, 0, 0).
float Pos16(int code) { return BitPacker::Unpack16R(static_cast<uint16_t>(code), 256); }

// Walks one connection through handshake stages 0 to 5 and then decodes a state packet. The moving
// list comes in two batches: the first says 3 entries remain and holds 2, the second says 1
// remains and holds 1. That makes three moving objects with ids 0 to 2, which is what the last
// packet is measured against.
TEST(DecodeServerTest, HandshakeRunListsEveryStageAndThenDecodesTheAvatar) {
  DecodeServerOptions options;
  // Starts the run at the first handshake stage. Runs without this option accept state packets
  // from their first line and report stage 6.
  options.handshake = true;
  options.avatar = 2;

  VantrelSync::EventLoadScene load;
  load.scene_name = "World";
  VantrelSync::EventComponentSetProperty property;
  property.obj_id = 4095;
  property.component_idx = 1;
  property.property_hash = -123456;
  property.value = "on";
  VantrelSync::EventAvatar avatar;
  avatar.avatarID = 2;
  avatar.clientID = 7;
  avatar.playerID = 0x0A000001000004D2;
  avatar.clientUIMode = 1;
  avatar.pos = {1, 2, 3};
  avatar.rot = {0, 0, 0, 1};
  VantrelSync::EventAnim anim;
  anim.obj_id = 1;
  anim.anim_id = 3;
  VantrelSync::EventComponentSetProperty nickname;
  nickname.obj_id = 2;
  nickname.property_hash = 99;
  nickname.value = "Ann";

  const std::vector<std::string> input = {
      Hex(Batch(0, 3, 2).Int(11).Int(12)),  // moving list, first of two batches
      Hex(Batch(0, 1, 1).Int(13)),
      Hex(B().Header(1, 5).NoEvents().Replaced({}).ObjectsInView(0)),  // too early: ignored
      Hex(Batch(1, 1, 1).Int(21)),
      Hex(Batch(2, 2, 2).Bytes(Records({&load, &property}))),
      Hex(B().Byte(3).Bytes(Record(avatar))),
      Hex(Batch(4, 1, 1).Bytes(Record(anim))),
      Hex(Batch(5, 1, 1).Bytes(Record(nickname))),
      // The avatar (scalable, floats whatever the flags) and an id beyond the three moving objects.
      Hex(B().Header(9, 40, 3)
              .NoEvents()
              .Replaced({2})
              .ObjectsInView(2)
              .Flags(B::kFloatsBitpack | B::kSendVisibility, B::kOrigin)
              .Visibility(100, 1, 2, 400, {17})
              .OriginProjection(10, 0, -10)
              .EntryFloats(2, {1.5f, 2, -3}, {0, 0, 0}, 2)
              .EntryFloats(3, {9, 9, 9}, {0, 0, 0})
              .EndOfEntries()
              .End()),
  };
  const Outcome run = Decode(options, input);
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(run.lines.size(), input.size());

  // The object lists carry no events and log only at information level.
  EXPECT_EQ(run.lines[0], Json::parse(R"({"stage":0,"log":[]})"));
  EXPECT_EQ(run.lines[1], Json::parse(R"({"stage":0,"log":[]})"));
  EXPECT_EQ(run.lines[3], Json::parse(R"({"stage":1,"log":[]})"));

  const Json& early = run.lines[2];
  // A packet refused during the handshake gives neither a frame nor events. This differs from a
  // packet that is merely late, which still reports both.
  EXPECT_EQ(early["accepted"], false);
  EXPECT_FALSE(early.contains("frame"));
  EXPECT_FALSE(early.contains("events"));
  ASSERT_EQ(Log(early).size(), 1u);
  // The stage named is already the stationary list, because the second batch used up the last
  // remaining entry of the moving list.
  EXPECT_EQ(Log(early)[0],
            "Handshake: NOT finished - ignoring non-handshake packet. client=-1 stage=StationaryObjectList "
            "ooo_count=0");

  EXPECT_EQ(run.lines[4]["events"], Json::parse(R"([{"type":"LoadScene","scene_name":"World"},
      {"type":"ComponentSetProperty","obj_id":4095,"component_idx":1,"property_hash":-123456,"value":"on"}])"));
  // The playerID is expected as a string. 0x0A000001000004D2 is 720575944674247890, far above
  // 2^53, where a JSON reader that keeps numbers as doubles would lose the last digits.
  EXPECT_EQ(run.lines[5]["events"], Json::parse(R"([{"type":"Avatar","avatarID":2,"clientID":7,
      "playerID":"720575944674247890","pos":[1,2,3],"rot":[0,0,0,1],"clientUIMode":1}])"));
  EXPECT_EQ(run.lines[6]["events"], Json::parse(R"([{"type":"Anim","obj_id":1,"anim_id":3}])"));
  EXPECT_EQ(run.lines[7]["events"][0]["value"], "Ann");

  const Json& state = run.lines[8];
  EXPECT_EQ(state["accepted"], true);
  EXPECT_EQ(state["echo"], 9);
  EXPECT_EQ(state["frame"], 40);
  EXPECT_EQ(state["players"], 3);
  EXPECT_EQ(state["events"], Json::array());
  EXPECT_EQ(state["replaced"], Json::parse("[2]"));
  ASSERT_EQ(state["objects"].size(), 1u);  // id 3 is not among the moving objects the list announced
  const Json& object = state["objects"][0];
  EXPECT_EQ(object["id"], 2);
  ExpectVector(object["pos"], {1.5f, 2, -3});  // the avatar's floats are world positions
  ExpectVector(object["rot"], {0, 0, 0, 1});
  EXPECT_FLOAT_EQ(F(object["scale"]), 2);
  ExpectVector(object["vel"], {0, 0, 0});  // replaced: a new track
  EXPECT_EQ(Log(state), std::vector<std::string>{"id >= movingObjectsCount: 3 >= 3"});
}

TEST(DecodeServerTest, DeltasAcrossLinesBuildOnTheCodesOfThePreviousLine) {
  constexpr uint8_t bitpack = B::kPos16 | B::kRS16 | B::kCompressDelta;
  // Full position codes (mode 6), full rotation (R = 3), scale follows (S = 2), wide bit: form 3.
  constexpr uint8_t full = 6 | 3 << 3 | 2 << 5 | 1 << 7;
  // Position mode 1, no rotation or scale: dx = 1, dy = -1 in the byte, dz = 2 in the id word.
  constexpr uint8_t delta = 1;
  // These are the codes the first entry spells out low byte first: 40000 is 0x9C40, sent as 0x40
  // 0x9C; 30000 is 0x7530, sent as 0x30 0x75; 32767 is 0x7FFF, sent as 0xFF 0x7F. They have to
  // change together with those bytes.
  const int x = 40000, y = 30000, z = 32767;
  // In the second entry the byte 0xF1 holds two signed four-bit steps: the low half 1 is dx = 1
  // and the high half F is dy = -1. The word 0x2005 holds id 5 in its low twelve bits and dz = 2
  // in the top four.
  const std::vector<std::string> input = {
      Hex(B().Header(1, 1)
              .NoEvents()
              .Replaced({})
              .ObjectsInView(1)
              .Flags(bitpack, B::kOrigin)
              .OriginProjection(0, 0, 0)
              .Entry(5, {full, 0x40, 0x9C, 0x30, 0x75, 0xFF, 0x7F})  // x, y, z codes
              .UShort(32767)
              .UShort(32767)
              .UShort(32767)
              .UShort(4096)  // rotation codes of zero, scale code
              .EndOfEntries()
              .End()),
      Hex(B().Header(2, 2)
              .NoEvents()
              .Replaced({})
              .ObjectsInView(1)
              .Flags(bitpack, B::kOrigin)
              .OriginProjection(0, 0, 0)
              .Entry(0x2005, {delta, 0xF1})
              .EndOfEntries()
              .End()),
  };
  const Outcome run = Decode({}, input);
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(run.lines.size(), 2u);
  for (const Json& line : run.lines) {
    EXPECT_EQ(line["accepted"], true);
    EXPECT_EQ(Log(line), std::vector<std::string>{}) << line;
    ASSERT_EQ(line["objects"].size(), 1u) << line;
  }

  const Json& first = run.lines[0]["objects"][0];
  ExpectVector(first["pos"], {Pos16(x), Pos16(y), Pos16(z)});
  ExpectVector(first["rot"], {0, 0, 0, 1});
  EXPECT_FLOAT_EQ(F(first["scale"]), BitPacker::Unpack16Exclusive(4096, 0, 16));

  const Json& second = run.lines[1]["objects"][0];
  // The steps are added to the integer codes and only then turned into positions: 40001, 29999 and
  // 32769. Adding them to the unpacked floats would be wrong, since one step is one code and not
  // one unit of length.
  const float px = Pos16(x + 1), py = Pos16(y - 1), pz = Pos16(z + 2);
  ExpectVector(second["pos"], {px, py, pz});
  // One frame apart at 25 frames per second.
  ExpectVector(second["vel"], {(px - Pos16(x)) * 25, (py - Pos16(y)) * 25, (pz - Pos16(z)) * 25});
  ExpectVector(second["rot"], {0, 0, 0, 1});
  // The delta entry carries neither rotation nor scale, so both have to come from what the first
  // line left behind for object 5.
  EXPECT_FLOAT_EQ(F(second["scale"]), F(first["scale"]));
  EXPECT_EQ(second["ooSlerpTime"], 0);
  EXPECT_EQ(second["scaleVel"], 0);
}

TEST(DecodeServerTest, LatePacketRunsOnlyItsEvents) {
  VantrelSync::EventChatMessage chat;
  chat.message = "late";
  const auto packet = [](int32_t frame, float x, const std::vector<uint8_t>& events) {
    return Hex(B().Header(0, frame)
                   .Events(events)
                   .Replaced({})
                   .ObjectsInView(1)
                   .Flags(B::kFloatsBitpack, B::kOrigin)
                   .OriginProjection(0, 0, 0)
                   .EntryFloats(1, {x, 0, 0}, {0, 0, 0}, 1)
                   .EndOfEntries()
                   .End());
  };
  // Frame 7 comes after frame 10 and is therefore late, while frame 11 follows 10 directly. The
  // late packet has an event and an object entry, so the test can tell which of the two takes
  // effect.
  const Outcome run = Decode({}, {packet(10, 0, {}), packet(7, 50, Record(chat)), packet(11, 1, {})});
  ASSERT_EQ(run.lines.size(), 3u) << run.err;

  const Json& late = run.lines[1];
  EXPECT_EQ(late["accepted"], false);
  EXPECT_EQ(late["frame"], 7);
  EXPECT_EQ(late["events"], Json::parse(R"([{"type":"ChatMessage","message":"late"}])"));
  EXPECT_FALSE(late.contains("objects"));
  EXPECT_FALSE(late.contains("replaced"));
  EXPECT_EQ(Log(late), std::vector<std::string>{"OOO"});  // a frame was missed: full values requested

  // The late entry at x = 50 was never applied: the next frame moves on from x = 0.
  const Json& next = run.lines[2];
  EXPECT_EQ(next["accepted"], true);
  ExpectVector(next["objects"][0]["pos"], {1, 0, 0});
  // From x = 0 in frame 10 to x = 1 in frame 11 is one unit in one frame, or 25 per second. The
  // value holds only if frame 10 is still the previous sample.
  ExpectVector(next["objects"][0]["vel"], {25, 0, 0});
}

TEST(DecodeServerTest, MalformedLinesAreReportedAndTheRunGoesOn) {
  const std::string good = Hex(B().Header(3, 1).NoEvents().Replaced({}).ObjectsInView(0));
  // The first four lines each break one rule. "06 1" has an even length, so it gets past the digit
  // count and fails on the space inside. The last line shows that spaces before the digits and a
  // carriage return after them are accepted.
  const Outcome run = Decode({}, {"060", "zz00", "06 1", "", "  " + good + "\r"});
  ASSERT_EQ(run.code, 0);
  ASSERT_EQ(run.lines.size(), 5u);
  const char* reasons[] = {"odd number of hex digits (3)", "not a hex digit at column 1: 'z'",
                           "not a hex digit at column 3: ' '", "empty line"};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(reasons[i]);
    // The error is the only key, so a line that cannot be read gives no stage, log or other
    // partial result. Columns in the messages count from 1.
    ASSERT_EQ(run.lines[i].size(), 1u) << run.lines[i];
    EXPECT_NE(run.lines[i]["error"].get<std::string>().find(reasons[i]), std::string::npos) << run.lines[i];
  }
  EXPECT_EQ(run.lines[4], Json::parse(R"({"stage":6,"accepted":true,"echo":3,"frame":1,"players":1,"events":[],
                                          "replaced":[],"objects":[],"log":[]})"));
}

TEST(DecodeServerTest, OutputKeepsItsKeyOrderAndNineDigitFloats) {
  VantrelSync::EventTimeScale timeScale;
  // JSON has no number for NaN, so the expected output carries it as the string "NaN".
  timeScale.timeScale = std::numeric_limits<float>::quiet_NaN();
  const std::string packet = Hex(B().Header(-2, 1)
                                     .Events(Record(timeScale))
                                     .Replaced({})
                                     .ObjectsInView(1)
                                     .Flags(B::kFloatsBitpack, B::kOrigin)
                                     .OriginProjection(0, 0, 0)
                                     .EntryFloats(1, {0.1f, -2.5e-10f, 3e38f}, {0, 0, 0}, 1)
                                     .EndOfEntries()
                                     .End());
  // Calls the command directly and keeps the raw text, because Decode would parse the numbers and
  // their written digits would be lost.
  std::istringstream in(packet + "\n");
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(WireCommands::DecodeServer({}, in, out, err), 0) << err.str();
  // Nine significant digits are enough to read any float back exactly: 0.1f comes out as
  // 0.100000001. Whole values are written without a fraction, as in "scale":1.
  EXPECT_EQ(out.str(),
            R"({"stage":6,"accepted":true,"echo":-2,"frame":1,"players":1,)"
            R"("events":[{"type":"TimeScale","timeScale":"NaN"}],"replaced":[],)"
            R"("objects":[{"id":1,"pos":[0.100000001,-2.49999993e-10,3.00000001e+38],"rot":[0,0,0,1],"scale":1,)"
            R"("vel":[0,0,0],"ooSlerpTime":0,"scaleVel":0}],"log":[]})"
            "\n");
}

TEST(DecodeServerTest, WorldSizeSetsTheBoundsOfLaterSoundPositions) {
  VantrelSync::EventSound sound;
  sound.obj_id = 4;
  sound.clip_id = -1;
  sound.volume_loop = 200;
  const auto soundRecord = [&] {
    // Codes written directly: the record's position is three 16-bit codes over the world bounds.
    std::vector<uint8_t> bytes = Record(sound);
    const uint16_t codes[] = {0, 65535, 32767};
    // Overwrites bytes 6 to 11 of the record, two for each axis, low byte first: 32767 goes in as
    // 0xFF, 0x7F. A change in the fields ahead of the position would move these offsets.
    for (size_t i = 0; i < 3; ++i) {
      bytes[6 + 2 * i] = static_cast<uint8_t>(codes[i] & 0xFF);
      bytes[7 + 2 * i] = static_cast<uint8_t>(codes[i] >> 8);
    }
    return bytes;
  }();
  // A record made by hand: the type byte 19, then six floats, the three minimum coordinates before
  // the three maximum ones.
  std::vector<uint8_t> worldSize = {19};
  StatePacketBuilder bounds;
  bounds.Float(-100).Float(0).Float(-50).Float(100).Float(10).Float(50);
  worldSize.insert(worldSize.end(), bounds.bytes().begin(), bounds.bytes().end());

  const auto packet = [](int32_t frame, const std::vector<uint8_t>& events) {
    return Hex(B().Header(0, frame).Events(events).Replaced({}).ObjectsInView(0));
  };
  // The same sound record is sent before and after the bounds, so any difference between the two
  // positions comes from the WorldSize event in between.
  const Outcome run = Decode({}, {packet(1, soundRecord), packet(2, worldSize), packet(3, soundRecord)});
  ASSERT_EQ(run.lines.size(), 3u) << run.err;

  const Json& before = run.lines[0]["events"][0];
  EXPECT_EQ(before["type"], "Sound");
  EXPECT_EQ(before["obj_id"], 4);
  EXPECT_EQ(before["clip_id"], -1);
  EXPECT_EQ(before["volume_loop"], 200);
  ExpectVector(before["pos"], {0, 0, 0});  // no bounds yet

  EXPECT_EQ(run.lines[1]["events"], Json::parse(R"([{"type":"WorldSize","worldMin":[-100,0,-50],
                                                     "worldMax":[100,10,50]}])"));
  // Each axis has its own code and its own range, so bounds applied to the wrong axis, or minimum
  // and maximum swapped, would show.
  ExpectVector(run.lines[2]["events"][0]["pos"], {BitPacker::Unpack16(0, -100, 100), BitPacker::Unpack16(65535, 0, 10),
                                                  BitPacker::Unpack16(32767, -50, 50)});
}

TEST(DecodeServerTest, NotScalableObjectsCarryNoScaleWithoutAFlagByte) {
  // Object 1 carries a scale, object 2 does not; only the right option keeps the stream in step.
  const std::string packet = Hex(B().Header(0, 1)
                                     .NoEvents()
                                     .Replaced({})
                                     .ObjectsInView(2)
                                     .Flags(B::kFloatsBitpack, B::kOrigin)
                                     .OriginProjection(0, 0, 0)
                                     .EntryFloats(1, {1, 0, 0}, {0, 0, 0}, 3)
                                     .EntryFloats(2, {2, 0, 0}, {0, 0, 0})
                                     .EndOfEntries()
                                     .End());
  DecodeServerOptions options;
  // The stream does not say whether an entry has a scale, so the decoder has to be told. Id 7 does
  // not occur in the packet and has no effect on it.
  options.notScalable = {2, 7};
  const Outcome run = Decode(options, {packet});
  ASSERT_EQ(run.lines.size(), 1u) << run.err;
  const Json& line = run.lines[0];
  EXPECT_EQ(Log(line), std::vector<std::string>{});
  ASSERT_EQ(line["objects"].size(), 2u);
  EXPECT_FLOAT_EQ(F(line["objects"][0]["scale"]), 3);
  ExpectVector(line["objects"][1]["pos"], {2, 0, 0});
  EXPECT_EQ(line["objects"][1]["scale"], 0);  // never given one

  // With every object scalable the decoder reads four bytes too many for object 2.
  const Outcome misread = Decode({}, {packet});
  ASSERT_EQ(misread.lines.size(), 1u);
  bool reported = false;
  // Only the start of the message is compared, and one match among the log lines is enough, since
  // the misread bytes may cause other lines as well.
  for (const std::string& text : Log(misread.lines[0])) reported |= text.starts_with("ReceiveState ERROR:");
  EXPECT_TRUE(reported) << misread.lines[0];
}

TEST(DecodeServerTest, OptionsOutOfRangeAreUsageErrors) {
  struct Case {
    DecodeServerOptions options;
    const char* message;
  };
  // Starts from the default options and applies one change, so each case fails for its own reason.
  // The parameter is auto because every lambda passed in has a type of its own.
  const auto with = [](auto change) {
    DecodeServerOptions o;
    change(o);
    return o;
  };
  // Several values sit right at the limit: 4096 is one above the highest moving count, 4095 one
  // above the highest avatar id, and a field of view of 180 is itself excluded. In {3, -1} the
  // first id is valid, so every id in the list has to be checked. The near distance of 300 is
  // tested against the default clip distance.
  const Case cases[] = {
      {with([](auto& o) { o.moving = 4096; }), "--moving must be 0..4095"},
      {with([](auto& o) { o.avatar = 4095; }), "--avatar must be -1..4094"},
      {with([](auto& o) {
         o.notScalable = {3, -1};
       }),
       "--not-scalable ids must be 0..4094"},
      {with([](auto& o) { o.serverFps = 0; }), "--server-fps must be 1 or more"},
      {with([](auto& o) { o.nearDistance = 300; }), "--near must be above 0 and below --clip-distance"},
      {with([](auto& o) { o.fieldOfView = 180; }), "--fov must be above 0 and below 180"},
      {with([](auto& o) { o.aspect = 0; }), "--aspect must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome run = Decode(c.options, {"00"});
    EXPECT_EQ(run.code, WireCommands::UsageError);
    // The input does hold a line, so the empty output shows that the options are checked before
    // any packet is decoded.
    EXPECT_TRUE(run.lines.empty());
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
