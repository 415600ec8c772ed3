#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "events/EventChatMessage.h"
#include "platform/transport/PacketWriter.h"
#include "replication/SceneState.h"
#include "server/StatePacketEncoder.h"
#include "server/WireDecoder.h"

// Every packet here is decoded by the client's receiver in a vantrel-wire subprocess.

namespace devserver {
namespace {

using nlohmann::json;
using test::WireDecoder;
using test::WireDecoderOptions;

constexpr int16_t AvatarId = 0;

const engine::Vector3 CameraPosition(10.4f, 5.2f, -20.7f);
const engine::Quaternion CameraRotation = engine::Quaternion::Euler(8, 20, 0);

// --- fixtures ------------------------------------------------------------------------------------------

// One object of the test world: where it starts in front of the camera and how it changes per frame.
struct Mover {
  int16_t id;
  engine::Vector3 local;     // camera space, inside the view frustum
  engine::Vector3 velocity;  // world units per frame
  engine::Vector3 axis;
  float degreesPerFrame;
  float startDegrees;
  float scale;
  float scalePerFrame;
  bool scalable;
  bool yawOnly;
};

const std::vector<Mover>& Movers() {
  static const std::vector<Mover> movers{
      {AvatarId, {0, -1, 3}, {0.1f, 0, 0.2f}, {0, 1, 0}, 5, 30, 1, 0, false, false},
      // Large y part: SendSmallest omits a vector component.
      {1, {2, 1, 12}, {0.05f, 0.02f, -0.03f}, {0.3f, 1, 0.2f}, 3, 110, 2.5f, 0.05f, true, false},
      // Small turns the other way: form 0 rotation deltas, negative middle delta.
      {2, {-3, -2, 8}, {0.3f, 0, 0.25f}, {0.1f, 1, 0}, -0.4f, 40, 1, 0, false, false},
      // Rotations keep w above 0.5: the raw encodings rebuild w, which is coarse near 0.
      {3, {4, 0.5f, 15}, {1.5f, 0, -1.2f}, {0, 1, 0}, 10, 30, 1, 0, false, true},
      // Yaw-only but scalable at scale 1: full on first sight, yaw-only afterwards.
      {4, {-6, 3, 20}, {0, -0.4f, 0.6f}, {0, 1, 0}, -2, -60, 1, 0, true, true},
      {5, {1, -4, 25}, {0, 0, 0}, {1, 0, 0}, 0, 25, 3, 0, true, false},
      {6, {-8, -6, 26}, {3, 0.2f, -1}, {1, 0.5f, 0.2f}, 25, 10, 0.5f, -0.01f, true, false},
      // Near and crossing the view: the widest position deltas.
      {7, {-1.8f, 0.3f, 6}, {1.2f, 0, 0}, {0, 0, 1}, 1, 5, 1.5f, 0.2f, true, false},
  };
  return movers;
}

// The world at frame k (the last frame repeats the one before, so nothing changes).
std::vector<ObjectSnapshot> WorldAt(int k) {
  std::vector<ObjectSnapshot> objects;
  for (const Mover& m : Movers()) {
    const auto f = static_cast<float>(k);
    ObjectSnapshot o;
    o.id = m.id;
    o.position = CameraPosition + CameraRotation * m.local + m.velocity * f;
    o.rotation = engine::Quaternion::AngleAxis(m.startDegrees + m.degreesPerFrame * f, m.axis.normalized());
    o.scale = m.scale + m.scalePerFrame * f;
    o.scalable = m.scalable;
    o.yawOnly = m.yawOnly;
    objects.push_back(o);
  }
  return objects;
}

ClientView View(uint8_t bitpack, uint8_t encoding) {
  ClientView view;
  view.cameraPosition = CameraPosition;
  view.cameraRotation = CameraRotation;
  view.bitpackFlags = bitpack;
  view.encodingFlags = encoding;
  view.avatarId = AvatarId;
  return view;
}

WireDecoderOptions DecoderOptions(const std::vector<ObjectSnapshot>& objects, int16_t avatar) {
  WireDecoderOptions options;
  options.avatar = avatar;
  for (const ObjectSnapshot& o : objects) {
    if (!o.scalable) options.notScalable.push_back(o.id);
  }
  return options;
}

// One client's stream of packets.
struct Stream {
  StatePacketEncoder encoder;
  ClientEncodingState client;
  int32_t frame = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(StatePacketEncoder::MaxMessageBytes);

  std::vector<uint8_t> Next(const ClientView& view, std::span<const ObjectSnapshot> objects,
                            StatePacketResult* result = nullptr, const StatePacketFrame& base = {}) {
    StatePacketFrame f = base;
    f.frame = ++frame;
    const StatePacketResult r = encoder.Encode(f, view, objects, client, buffer);
    if (result != nullptr) *result = r;
    return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(r.bytes)};
  }
};

// --- tolerances: one quantisation step of each width, with room for truncation and rebuilt parts ------

struct Tolerance {
  float position;
  float rotation;  // radians
  float yaw;       // radians, yaw-only entries
  float scale;
};

Tolerance ToleranceFor(int positionBits, int rotationBits) {
  Tolerance t{};
  // Objects lie within 30 units of the camera, where each projection's step is below this.
  t.position = positionBits == 32 ? 1e-3f : 0.25f * std::ldexp(1.0f, 12 - positionBits);
  auto angle = [](int bits) { return 12.0f * 2.0f / (std::ldexp(1.0f, bits) - 2.0f); };
  t.rotation = rotationBits == 32 ? 1e-4f : std::max(angle(rotationBits), 1e-4f);
  // Yaw-only entries carry 8 bits up to Q = 10 and 16 bits above.
  t.yaw = std::max(t.rotation, rotationBits <= 10 ? angle(8) : angle(16));
  t.scale = rotationBits == 32 ? 1e-5f : 1.01f * 16.0f / std::ldexp(1.0f, std::min(rotationBits, 16));
  return t;
}

// The rotation angle between two orientations, from the chord of the unit quaternions (acos of a dot
// product near 1 would swamp small angles in rounding).
float AngleBetween(const engine::Quaternion& expected, const json& rot) {
  double a[4] = {expected.x, expected.y, expected.z, expected.w};
  double b[4] = {rot[0].get<double>(), rot[1].get<double>(), rot[2].get<double>(), rot[3].get<double>()};
  double na = 0;
  double nb = 0;
  double dot = 0;
  for (int i = 0; i < 4; ++i) {
    na += a[i] * a[i];
    nb += b[i] * b[i];
    dot += a[i] * b[i];
  }
  const double sign = dot < 0 ? -1 : 1;
  double chord = 0;
  for (int i = 0; i < 4; ++i) {
    const double d = a[i] / std::sqrt(na) - sign * b[i] / std::sqrt(nb);
    chord += d * d;
  }
  return static_cast<float>(4 * std::asin(std::min(1.0, std::sqrt(chord) / 2)));
}

float Distance(const engine::Vector3& p, const json& pos) {
  const engine::Vector3 q(pos[0].get<float>(), pos[1].get<float>(), pos[2].get<float>());
  return (p - q).magnitude();
}

// The decoded packet holds every object, each within the tolerance, and the receiver reported nothing.
void ExpectDecoded(const json& line, std::span<const ObjectSnapshot> objects, const Tolerance& t,
                   const std::string& label) {
  SCOPED_TRACE(label);
  ASSERT_TRUE(line.value("accepted", false)) << line.dump();
  EXPECT_EQ(line["log"], json::array()) << line.dump();
  std::map<int, json> decoded;
  for (const json& o : line["objects"]) decoded[o["id"].get<int>()] = o;
  EXPECT_EQ(decoded.size(), objects.size());
  for (const ObjectSnapshot& o : objects) {
    SCOPED_TRACE("object " + std::to_string(o.id));
    const auto it = decoded.find(o.id);
    if (it == decoded.end()) {
      ADD_FAILURE() << "not decoded";
      continue;
    }
    EXPECT_LE(Distance(o.position, it->second["pos"]), t.position) << it->second.dump();
    EXPECT_LE(AngleBetween(o.rotation, it->second["rot"]), o.yawOnly ? t.yaw : t.rotation) << it->second.dump();
    if (o.scalable) {
      EXPECT_NEAR(it->second["scale"].get<float>(), o.scale, t.scale) << it->second.dump();
    }
  }
}

std::string Label(uint8_t bitpack, uint8_t encoding, int k) {
  return "bitpack=" + std::to_string(bitpack) + " encoding=" + std::to_string(encoding) + " frame " + std::to_string(k);
}

constexpr int FramesPerCombination = 5;

// --- round trips ---------------------------------------------------------------------------------------

// Every position width x rotation width x projection (spherical with and without PackX) x quaternion
// encoding x delta compression, five frames each: first sight, deltas of every size, then no change.
// Yaw-only is requested throughout; the avatar has its own layout in every packet.
TEST(StatePacketEncoderTest, EveryEncodingCombinationRoundTripsThroughTheClientDecoder) {
  const uint8_t positions[] = {SceneState::BitPack_Pos_12bit, SceneState::BitPack_Pos_14bit,
                               SceneState::BitPack_Pos_16bit, SceneState::BitPack_Pos_32bit};
  const uint8_t rotations[] = {SceneState::BitPack_RS_8bit, SceneState::BitPack_RS_10bit, SceneState::BitPack_RS_12bit,
                               SceneState::BitPack_RS_16bit, SceneState::BitPack_RS_32bit};
  const uint8_t projections[] = {SceneState::Projection_Origin, SceneState::Projection_OriginInverse,
                                 SceneState::Projection_NDC, SceneState::Projection_Spherical,
                                 SceneState::Projection_Spherical | SceneState::Projection_Spherical_PackX};
  const uint8_t quaternions[] = {SceneState::Quaternion_Raw, SceneState::Quaternion_ArcSin,
                                 SceneState::Quaternion_SendSmallest, SceneState::Quaternion_Unused};
  const int positionBits[] = {12, 14, 16, 32};
  const int rotationBits[] = {8, 10, 12, 16, 32};

  struct Sent {
    std::vector<ObjectSnapshot> objects;
    Tolerance tolerance;
    std::string label;
  };
  Stream stream;
  std::vector<std::vector<uint8_t>> packets;
  std::vector<Sent> sent;
  for (int pi = 0; pi < 4; ++pi) {
    for (int ri = 0; ri < 5; ++ri) {
      for (const uint8_t projection : projections) {
        for (const uint8_t quaternion : quaternions) {
          for (const bool delta : {false, true}) {
            // The visibility section rides along with half of the combinations.
            const auto bitpack =
                static_cast<uint8_t>(positions[pi] | rotations[ri] | (delta ? SceneState::BitPack_CompressDelta : 0) |
                                     (delta ? SceneState::BitPack_SendVisibilityData : 0));
            const auto encoding = static_cast<uint8_t>(projection | quaternion | SceneState::Quaternion_Y_Only);
            for (int k = 0; k < FramesPerCombination; ++k) {
              std::vector<ObjectSnapshot> objects = WorldAt(std::min(k, FramesPerCombination - 2));
              packets.push_back(stream.Next(View(bitpack, encoding), objects));
              sent.push_back({objects, ToleranceFor(positionBits[pi], rotationBits[ri]), Label(bitpack, encoding, k)});
            }
          }
        }
      }
    }
  }
  const std::vector<json> lines = WireDecoder::Decode(packets, DecoderOptions(WorldAt(0), AvatarId));
  ASSERT_EQ(lines.size(), packets.size());
  for (size_t i = 0; i < lines.size(); ++i) ExpectDecoded(lines[i], sent[i].objects, sent[i].tolerance, sent[i].label);
}

// Delta compression stays in step over a long stream, also across changes of the code widths (codes of
// one width are no base for another); after dropped packets the client asks for full values (it notices
// the gap) and every packet from the refresh on decodes right again.
TEST(StatePacketEncoderTest, DeltaStreamRecoversFromDroppedPacketsWithARefresh) {
  const auto narrow = static_cast<uint8_t>(SceneState::BitPack_Pos_12bit | SceneState::BitPack_RS_8bit |
                                           SceneState::BitPack_CompressDelta);
  const auto wide = static_cast<uint8_t>(SceneState::BitPack_Pos_16bit | SceneState::BitPack_RS_16bit |
                                         SceneState::BitPack_CompressDelta);
  const auto encoding = static_cast<uint8_t>(SceneState::Projection_Spherical | SceneState::Projection_Spherical_PackX |
                                             SceneState::Quaternion_SendSmallest | SceneState::Quaternion_Y_Only);
  constexpr int Frames = 45;
  const std::vector<int> dropped{11, 12, 25};
  const std::vector<int> refreshed{14, 27};
  auto widths = [&](int k) { return k >= 20 && k < 35 ? wide : narrow; };
  Stream stream;
  std::vector<std::vector<uint8_t>> packets;
  std::vector<int> frames;
  for (int k = 0; k < Frames; ++k) {
    ClientView view = View(widths(k), encoding);
    view.avatarId = -1;
    view.deltaRefresh = std::find(refreshed.begin(), refreshed.end(), k) != refreshed.end();
    // The fixture's rotations stay where w is large (frames 0 to 3), so the stream cycles through them.
    std::vector<uint8_t> packet = stream.Next(view, WorldAt(k % 4));
    if (std::find(dropped.begin(), dropped.end(), k) != dropped.end()) continue;
    packets.push_back(std::move(packet));
    frames.push_back(k);
  }
  const std::vector<json> lines = WireDecoder::Decode(packets, DecoderOptions(WorldAt(0), -1));
  ASSERT_EQ(lines.size(), packets.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const int k = frames[i];
    if (k == 13 || k == 26) {
      // The first packet after a gap builds on codes the client never got; the receiver asks for a refresh.
      EXPECT_NE(lines[i]["log"].dump().find("OOO"), std::string::npos) << lines[i].dump();
      continue;
    }
    const bool narrowCodes = widths(k) == narrow;
    ExpectDecoded(lines[i], WorldAt(k % 4), ToleranceFor(narrowCodes ? 12 : 16, narrowCodes ? 8 : 16),
                  "frame " + std::to_string(k));
  }
}

// A replaced id is a new object under an old id: its next entry starts from full values, and so does
// every entry after a change of code widths (the client keeps no rotation codes at 16 bits, so ours
// would be no base for 8-bit deltas). Ids outside 0..4094 are never stored.
TEST(StatePacketEncoderTest, ReplacedIdsWidthChangesAndOutOfRangeIdsHaveNoDeltaBase) {
  Stream stream;
  const ClientView view = View(SceneState::BitPack_CompressDelta, SceneState::Projection_Origin);
  stream.Next(view, WorldAt(0));
  ASSERT_NE(stream.client.Codes(3), nullptr);
  const std::vector<int16_t> replaced{3};
  StatePacketFrame frame;
  frame.replaced = replaced;
  stream.Next(view, {}, nullptr, frame);
  EXPECT_EQ(stream.client.Codes(3), nullptr);
  EXPECT_NE(stream.client.Codes(4), nullptr);
  stream.Next(View(SceneState::BitPack_CompressDelta | SceneState::BitPack_RS_16bit, SceneState::Projection_Origin),
              {});
  EXPECT_EQ(stream.client.Codes(4), nullptr);
  for (const int16_t id : {int16_t{-1}, int16_t{4095}, int16_t{8000}}) {
    stream.client.Store(id, LastReceived{});
    EXPECT_EQ(stream.client.Codes(id), nullptr) << id;
  }
}

// 255 objects of full floats do not fit in one message: the list ends early, the packet stays within the
// limit and the client reads it cleanly, with the rest omitted. Event records of every length in front
// move the point where the list must stop.
TEST(StatePacketEncoderTest, FullPacketEndsTheListEarlyWithinTheMessageLimit) {
  std::vector<ObjectSnapshot> objects;
  for (int16_t id = 0; id < 300; ++id) {
    ObjectSnapshot o;
    o.id = id;
    o.position = CameraPosition + engine::Vector3(static_cast<float>(id % 17) - 8, 0.5f * static_cast<float>(id % 5),
                                                  5 + 0.1f * static_cast<float>(id));
    o.rotation = engine::Quaternion::Euler(0, static_cast<float>(id), 0);
    o.scale = 1 + 0.01f * static_cast<float>(id);
    objects.push_back(o);
  }
  ClientView view =
      View(SceneState::BitPack_Pos_32bit | SceneState::BitPack_RS_32bit | SceneState::BitPack_CompressDelta,
           SceneState::Projection_Origin);
  view.allowedVisibleObjects = 255;
  view.avatarId = -1;

  Stream stream;
  std::vector<std::vector<uint8_t>> packets;
  std::vector<StatePacketResult> results;
  std::vector<std::string> messages;
  // One packet per length of the entry (31 bytes) covers every remainder; then one of deltas.
  for (size_t length = 0; length <= ObjectEntryEncoder::MaxEntryBytes + 1; ++length) {
    VantrelSync::EventChatMessage chat;
    chat.message = std::string(length, 'x');
    std::vector<uint8_t> record(static_cast<size_t>(chat.GetDataSize()));
    PacketWriter recordWriter(record);
    chat.Send(recordWriter);
    const std::vector<std::vector<uint8_t>> events{record};
    StatePacketFrame frame;
    frame.events = events;
    view.deltaRefresh = true;
    StatePacketResult r;
    packets.push_back(stream.Next(view, objects, &r, frame));
    results.push_back(r);
    messages.push_back(chat.message);
  }
  view.deltaRefresh = false;
  StatePacketResult deltas;
  packets.push_back(stream.Next(view, objects, &deltas));
  results.push_back(deltas);
  messages.emplace_back();

  const std::vector<json> lines = WireDecoder::Decode(packets, DecoderOptions(objects, -1));
  ASSERT_EQ(lines.size(), packets.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("packet " + std::to_string(i));
    const StatePacketResult& r = results[i];
    EXPECT_LE(r.bytes, StatePacketEncoder::MaxMessageBytes);
    EXPECT_EQ(r.objectsInView, 255);
    EXPECT_GT(r.entriesWritten, 0);
    EXPECT_LT(r.entriesWritten, 255);
    EXPECT_EQ(lines[i]["log"], json::array()) << lines[i].dump();
    EXPECT_EQ(lines[i]["objects"].size(), r.entriesWritten);
    if (!messages[i].empty()) {
      EXPECT_EQ(r.eventsWritten, 1u);
      EXPECT_EQ(lines[i]["events"][0]["message"], messages[i]);
    }
    // The nearest objects are the ones sent.
    for (const json& o : lines[i]["objects"]) EXPECT_LT(o["id"].get<int>(), 255);
  }
}

// The sections around the entries: echo, frame, players, events in order, replaced ids, the visibility
// section; a replaced id gets full values, and an undefined rotation width is not passed on.
TEST(StatePacketEncoderTest, HeaderEventsReplacedIdsAndSectionsDecode) {
  std::vector<std::vector<uint8_t>> events;
  for (const char* text : {"first", "second"}) {
    VantrelSync::EventChatMessage chat;
    chat.message = text;
    std::vector<uint8_t> record(static_cast<size_t>(chat.GetDataSize()));
    PacketWriter writer(record);
    chat.Send(writer);
    events.push_back(record);
  }
  const std::vector<int16_t> replaced{3, 6};
  const auto bitpack = static_cast<uint8_t>(SceneState::BitPack_Pos_16bit | SceneState::BitPack_RS_12bit |
                                            SceneState::BitPack_CompressDelta | SceneState::BitPack_SendVisibilityData);
  const ClientView view = View(bitpack, SceneState::Projection_Origin | SceneState::Quaternion_SendSmallest);

  Stream stream;
  std::vector<std::vector<uint8_t>> packets;
  packets.push_back(stream.Next(view, WorldAt(0)));
  StatePacketFrame frame;
  frame.ackPacketNumber = 57;
  frame.playerCount = 3;
  frame.events = events;
  frame.replaced = replaced;
  StatePacketResult result;
  packets.push_back(stream.Next(view, WorldAt(1), &result, frame));
  EXPECT_EQ(result.eventsWritten, 2u);
  EXPECT_EQ(result.replacedWritten, 2u);
  // The rotation width 28 is not defined: the packet says 32.
  ClientView undefined = view;
  undefined.bitpackFlags = static_cast<uint8_t>((bitpack & ~SceneState::BitPack_RS_bitmask) | 28);
  packets.push_back(stream.Next(undefined, WorldAt(2)));
  // A spectator has no avatar object to place the visibility section on: it is left out.
  ClientView spectator = view;
  spectator.avatarId = -1;
  // Header 9, event list end, replaced count and objectsInView come before the flag byte.
  const std::vector<uint8_t> spectatorPacket = stream.Next(spectator, WorldAt(3));
  ASSERT_GT(spectatorPacket.size(), 12u);
  EXPECT_EQ(spectatorPacket[12], bitpack & ~SceneState::BitPack_SendVisibilityData);

  const std::vector<json> lines = WireDecoder::Decode(packets, DecoderOptions(WorldAt(0), AvatarId));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["echo"], 57);
  EXPECT_EQ(lines[1]["frame"], 2);
  EXPECT_EQ(lines[1]["players"], 3);
  ASSERT_EQ(lines[1]["events"].size(), 2u);
  EXPECT_EQ(lines[1]["events"][0]["message"], "first");
  EXPECT_EQ(lines[1]["events"][1]["message"], "second");
  EXPECT_EQ(lines[1]["replaced"], json::array({3, 6}));
  ExpectDecoded(lines[1], WorldAt(1), ToleranceFor(16, 12), "replaced");
  ExpectDecoded(lines[2], WorldAt(2), ToleranceFor(16, 32), "undefined rotation width");
}

// --- the selection -------------------------------------------------------------------------------------

TEST(StatePacketEncoderTest, SelectorTakesPriorityObjectsThenTheNearestWithinTheClipDistance) {
  std::vector<ObjectSnapshot> objects(8);
  const float distances[] = {50, 10, 300, 20, 5, 1000, 30, 40};
  for (size_t i = 0; i < objects.size(); ++i) {
    objects[i].id = static_cast<int16_t>(i);
    objects[i].position = engine::Vector3(0, 0, distances[i]);
  }
  objects[5].neverCull = true;            // beyond the clip distance, sent anyway
  objects[7].position.x = std::nanf("");  // cannot be placed
  VisibleObjectSelector selector;
  struct Case {
    int16_t avatar;
    uint8_t allowed;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {-1, 255, {5, 4, 1, 3, 6, 0}},
      {6, 255, {5, 6, 4, 1, 3, 0}},
      {2, 3, {2, 5, 4}},  // the avatar beyond the clip distance still comes first
      {-1, 0, {}},
  };
  for (const Case& c : cases) {
    const std::span<const uint32_t> chosen = selector.Select(objects, {}, 256, c.avatar, c.allowed);
    EXPECT_EQ(std::vector<uint32_t>(chosen.begin(), chosen.end()), c.expected) << "avatar " << c.avatar;
  }
}

}  // namespace
}  // namespace devserver
