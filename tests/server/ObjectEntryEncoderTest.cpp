#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/transport/PacketReader.h"
#include "replication/ObjectEntryDecoder.h"
#include "replication/SceneState.h"
#include "server/ObjectEntryEncoder.h"

// Single entries against the client's entry decoder, in this process (it holds no server world, and the
// entry decoder touches no registry): the forms chosen for given code differences, and that the codes
// the encoder expects the client to keep are the ones the decoder keeps.

namespace devserver {
namespace {

constexpr uint8_t Delta = SceneState::BitPack_CompressDelta;

EntryEncoding Encoding(uint8_t bitpack, uint8_t encoding) {
  EntryEncoding e;
  e.bitpackFlags = bitpack;
  e.encodingFlags = encoding;
  e.origin = engine::Vector3(100, 20, -50);
  e.rangeFactor = 1.0f - e.sphericalK / (e.sphericalK + e.clipDistance);
  return e;
}

struct Decoded {
  bool written = false;
  std::vector<uint8_t> bytes;
  uint8_t flag = 0;
  LastReceived stored;       // what the encoder expects the client to keep
  LastReceived clientCodes;  // what the decoder kept
  PredictPosRotScale state;
};

int RotationMode(uint8_t flag) { return (flag >> 3) & 3; }
int ScaleMode(uint8_t flag) { return (flag >> 5) & 3; }
int Wide(uint8_t flag) { return flag >> 7; }

// Encodes `object` against `known` and decodes it with a client that holds `known` (zeros when none).
Decoded RoundTrip(const ObjectSnapshot& object, const EntryEncoding& e, const LastReceived* known) {
  Decoded d;
  std::array<uint8_t, ObjectEntryEncoder::MaxEntryBytes> buffer{};
  const size_t length = ObjectEntryEncoder::Write(buffer, object, false, e, known, d.stored);
  d.written = length > 0;
  if (!d.written) return d;
  // Too short a destination takes nothing.
  std::array<uint8_t, ObjectEntryEncoder::MaxEntryBytes> shorter{};
  LastReceived ignored;
  EXPECT_EQ(ObjectEntryEncoder::Write(std::span(shorter).first(length - 1), object, false, e, known, ignored), 0u);
  EXPECT_EQ(shorter, decltype(shorter){});
  d.bytes.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
  if ((e.bitpackFlags & Delta) != 0) d.flag = d.bytes[2];
  PacketEncoding pe;
  pe.bitpackFlags = e.bitpackFlags;
  pe.encodingFlags = e.encodingFlags;
  pe.origin = e.origin;
  pe.rangeFactor = e.rangeFactor;
  pe.sphericalK = e.sphericalK;
  pe.clipDistance = e.clipDistance;
  pe.invviewproj = e.viewProjection.inverse();
  d.clientCodes = known != nullptr ? *known : LastReceived{};
  PacketReader reader(d.bytes);
  const uint16_t idWord = reader.ReadUShort();
  EXPECT_EQ(idWord & 0x0FFF, object.id);
  ObjectEntryDecoder::Read(reader, idWord, pe, 1, {d.state, d.clientCodes, object.scalable, false});
  EXPECT_FALSE(reader.HasFailedReads());
  EXPECT_EQ(reader.GetBytesRead(), d.bytes.size()) << "entry length";
  return d;
}

void ExpectSamePositionCodes(const LastReceived& a, const LastReceived& b) {
  EXPECT_EQ(a.lpx, b.lpx);
  EXPECT_EQ(a.lpy, b.lpy);
  EXPECT_EQ(a.lpz, b.lpz);
}

void ExpectSameRotScaleCodes(const LastReceived& a, const LastReceived& b) {
  EXPECT_EQ(a.lrx, b.lrx);
  EXPECT_EQ(a.lry, b.lry);
  EXPECT_EQ(a.lrz, b.lrz);
  EXPECT_EQ(a.ls, b.ls);
}

ObjectSnapshot Object(engine::Vector3 position, float yawDegrees = 20, float scale = 1, bool scalable = false) {
  ObjectSnapshot o;
  o.id = 77;
  o.position = position;
  o.rotation = engine::Quaternion::Euler(10, yawDegrees, 5);
  o.scale = scale;
  o.scalable = scalable;
  return o;
}

// --- position part -------------------------------------------------------------------------------------

// The client holds codes d short of the target: the smallest mode that carries d is chosen, its bits
// (including those in the id word) land where the decoder takes them, and the client ends on the target.
TEST(ObjectEntryEncoderTest, PositionDeltaUsesTheSmallestModeThatCarriesIt) {
  struct Case {
    std::array<int, 3> d;
    int mode12;
    int mode14;
    int mode16;
  };
  // 0 stands for the full mode of the width.
  const Case cases[] = {
      {{1, -1, 2}, 1, 1, 1},     {{-8, 7, -8}, 1, 1, 1},         {{8, 0, 0}, 2, 2, 2},
      {{-64, 63, -32}, 2, 2, 2}, {{0, 0, 32}, 3, 3, 3},          {{255, -256, -512}, 3, 3, 3},
      {{256, 0, 0}, 0, 4, 4},    {{0, 0, 511}, 3, 3, 3},         {{-2048, 2047, -2048}, 0, 4, 4},
      {{2048, 0, 0}, 0, 0, 5},   {{8191, -8192, 8191}, 0, 0, 5}, {{8192, 0, 0}, 0, 0, 0},
  };
  const struct {
    uint8_t flag;
    int full;
  } widths[] = {
      {SceneState::BitPack_Pos_12bit, 4}, {SceneState::BitPack_Pos_14bit, 5}, {SceneState::BitPack_Pos_16bit, 6}};
  for (size_t w = 0; w < 3; ++w) {
    const EntryEncoding e = Encoding(static_cast<uint8_t>(widths[w].flag | Delta), SceneState::Projection_Origin);
    const ObjectSnapshot object = Object(e.origin + engine::Vector3(0.3f, -0.2f, 0.1f));
    const Decoded first = RoundTrip(object, e, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE("width " + std::to_string(w) + " d " + std::to_string(c.d[0]) + "," + std::to_string(c.d[1]) + "," +
                   std::to_string(c.d[2]));
      LastReceived known = first.stored;
      known.lpx = static_cast<uint16_t>(known.lpx - c.d[0]);
      known.lpy = static_cast<uint16_t>(known.lpy - c.d[1]);
      known.lpz = static_cast<uint16_t>(known.lpz - c.d[2]);
      const Decoded next = RoundTrip(object, e, &known);
      const int expected = (&c.mode12)[w];
      EXPECT_EQ(next.flag & 7, expected == 0 ? widths[w].full : expected);
      ExpectSamePositionCodes(next.clientCodes, first.stored);
      ExpectSamePositionCodes(next.stored, first.stored);
    }
    // Unchanged codes send no position at all.
    const Decoded same = RoundTrip(object, e, &first.stored);
    EXPECT_EQ(same.flag & 7, 0);
  }
}

// Spherical PackX full codes: near the horizontal plane the elevation lends its low bits to the yaw.
TEST(ObjectEntryEncoderTest, SphericalPackXLendsElevationBitsToTheYaw) {
  struct Case {
    float height;  // above the origin, at 20 units horizontal distance
    int extraBits;
  };
  const Case cases[] = {{0.5f, 2}, {-0.5f, 2}, {8, 1}, {-8, 1}, {30, 0}, {-30, 0}};
  for (const uint8_t width : {SceneState::BitPack_Pos_12bit, SceneState::BitPack_Pos_14bit}) {
    const int full = width == SceneState::BitPack_Pos_12bit ? 4 : 5;
    for (const bool delta : {true, false}) {
      const EntryEncoding e = Encoding(static_cast<uint8_t>(width | (delta ? Delta : 0)),
                                       SceneState::Projection_Spherical | SceneState::Projection_Spherical_PackX);
      for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(width) + " height " + std::to_string(c.height) + " delta " +
                     std::to_string(delta));
        const ObjectSnapshot object = Object(e.origin + engine::Vector3(12.3f, c.height, 15.9f));
        const Decoded d = RoundTrip(object, e, nullptr);
        if (delta) {
          EXPECT_EQ(d.flag & 7, full + c.extraBits);
        }
        ExpectSamePositionCodes(d.clientCodes, d.stored);
        EXPECT_LT((d.state.posB - object.position).magnitude(), width == SceneState::BitPack_Pos_12bit ? 0.1f : 0.02f);
      }
    }
  }
}

// The Origin range and the NDC volume bound what codes can place; NDC depth codes clamp to [0, 1].
TEST(ObjectEntryEncoderTest, PositionsOutsideTheProjectionAreNotWritten) {
  const EntryEncoding origin12 = Encoding(SceneState::BitPack_Pos_12bit, SceneState::Projection_Origin);
  EXPECT_FALSE(RoundTrip(Object(origin12.origin + engine::Vector3(0, 0, 300)), origin12, nullptr).written);
  const EntryEncoding origin32 = Encoding(SceneState::BitPack_Pos_32bit, SceneState::Projection_Origin);
  const Decoded far = RoundTrip(Object(origin32.origin + engine::Vector3(0, 0, 300)), origin32, nullptr);
  ASSERT_TRUE(far.written);
  EXPECT_LT((far.state.posB - (origin32.origin + engine::Vector3(0, 0, 300))).magnitude(), 1e-3f);

  // A camera at the origin looking along +z with the client's default lens and planes.
  EntryEncoding ndc = Encoding(SceneState::BitPack_Pos_16bit, SceneState::Projection_NDC);
  ndc.viewProjection = engine::Matrix4x4::Perspective(60, 16.0f / 9.0f, 1, 256) * engine::Matrix4x4::Scale({1, 1, -1});
  EXPECT_FALSE(RoundTrip(Object({0, 0, -5}), ndc, nullptr).written) << "behind the camera";
  EXPECT_FALSE(RoundTrip(Object({50, 0, 10}), ndc, nullptr).written) << "beside the frustum";
  const Decoded inside = RoundTrip(Object({1, 2, 40}), ndc, nullptr);
  ASSERT_TRUE(inside.written);
  EXPECT_LT((inside.state.posB - engine::Vector3(1, 2, 40)).magnitude(), 0.02f);
  // Nearer than depth 0 (about twice the near distance): placed on that plane, along its line of sight.
  const Decoded near = RoundTrip(Object({0, 0, 1.5f}), ndc, nullptr);
  ASSERT_TRUE(near.written);
  EXPECT_NEAR(near.state.posB.z, 2.0f * 256 * 1 / (256 + 1), 0.01f);
}

// --- rotation and scale part ---------------------------------------------------------------------------

// Rotation and scale deltas take the narrowest form; in form 0 without scale the middle delta is
// written in -16..15 as five-bit two's complement with the sixth bit clear.
TEST(ObjectEntryEncoderTest, RotationAndScaleDeltasTakeTheNarrowestForm) {
  struct Case {
    std::array<int, 3> dr;
    int ds;
    int rotationMode;
    int scaleMode;
    int wide;
  };
  const Case cases[] = {
      {{1, -16, 0}, 0, 2, 0, 0}, {{-16, 15, 15}, 0, 2, 0, 0}, {{0, -1, 0}, 0, 2, 0, 0},    {{0, 16, 0}, 0, 2, 0, 1},
      {{1, 0, 0}, 1, 2, 2, 0},   {{0, 0, 0}, -8, 0, 2, 0},    {{20, 0, 0}, 0, 2, 0, 1},    {{0, 0, 0}, -30, 0, 2, 1},
      {{100, 0, 0}, 0, 3, 0, 0}, {{0, 0, 0}, 100, 0, 3, 0},   {{-90, 0, 5}, 100, 3, 2, 0}, {{200, 0, 0}, 0, 3, 0, 1},
      {{0, 0, 0}, 300, 0, 3, 1}, {{300, 1, 0}, 300, 3, 2, 1},
  };
  for (const uint8_t width :
       {SceneState::BitPack_RS_8bit, SceneState::BitPack_RS_10bit, SceneState::BitPack_RS_12bit}) {
    const EntryEncoding e =
        Encoding(static_cast<uint8_t>(SceneState::BitPack_Pos_16bit | width | Delta), SceneState::Quaternion_Raw);
    const ObjectSnapshot object = Object(e.origin + engine::Vector3(1, 2, 3), 20, 10, true);
    const Decoded first = RoundTrip(object, e, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE("width " + std::to_string(width) + " dr " + std::to_string(c.dr[0]) + "," + std::to_string(c.dr[1]) +
                   "," + std::to_string(c.dr[2]) + " ds " + std::to_string(c.ds));
      LastReceived known = first.stored;
      known.lrx = static_cast<uint16_t>(known.lrx - c.dr[0]);
      known.lry = static_cast<uint16_t>(known.lry - c.dr[1]);
      known.lrz = static_cast<uint16_t>(known.lrz - c.dr[2]);
      known.ls = static_cast<uint16_t>(known.ls - c.ds);
      const Decoded next = RoundTrip(object, e, &known);
      EXPECT_EQ(RotationMode(next.flag), c.rotationMode);
      EXPECT_EQ(ScaleMode(next.flag), c.scaleMode);
      EXPECT_EQ(Wide(next.flag), c.wide);
      if (c.rotationMode == 2 && c.scaleMode == 0 && c.wide == 0) {
        EXPECT_EQ(next.bytes[4] & 0x80, 0) << "sixth bit of the middle delta";
      }
      ExpectSameRotScaleCodes(next.clientCodes, first.stored);
    }
  }
}

// Yaw-only entries (requested, and the object turns only about y): one code of 8 or 16 bits in form 4
// or 5, no scale; 32-bit rotations and a scalable object's first entry use the full form instead.
TEST(ObjectEntryEncoderTest, YawOnlyEntriesCarryOneCode) {
  struct Case {
    uint8_t rotationWidth;
    uint8_t quaternion;
    float yaw;
    int wide;  // form 5 when 1
    size_t codeBytes;
  };
  const Case cases[] = {
      {SceneState::BitPack_RS_8bit, SceneState::Quaternion_Raw, 30, 1, 1},
      {SceneState::BitPack_RS_10bit, SceneState::Quaternion_ArcSin, -60, 1, 1},
      {SceneState::BitPack_RS_12bit, SceneState::Quaternion_Raw, 45, 1, 2},
      {SceneState::BitPack_RS_16bit, SceneState::Quaternion_Raw, 80, 1, 2},
      {SceneState::BitPack_RS_8bit, SceneState::Quaternion_SendSmallest, 40, 1, 1},
      {SceneState::BitPack_RS_8bit, SceneState::Quaternion_SendSmallest, 150, 0, 1},
      {SceneState::BitPack_RS_12bit, SceneState::Quaternion_SendSmallest, -120, 0, 2},
      {SceneState::BitPack_RS_16bit, SceneState::Quaternion_SendSmallest, 170, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.rotationWidth) + " encoding " + std::to_string(c.quaternion) + " yaw " +
                 std::to_string(c.yaw));
    const EntryEncoding e = Encoding(static_cast<uint8_t>(SceneState::BitPack_Pos_16bit | c.rotationWidth | Delta),
                                     static_cast<uint8_t>(c.quaternion | SceneState::Quaternion_Y_Only));
    ObjectSnapshot object = Object(e.origin + engine::Vector3(4, 0, 4));
    object.rotation = engine::Quaternion::AngleAxis(c.yaw, engine::Vector3(0, 1, 0));
    object.yawOnly = true;
    const Decoded d = RoundTrip(object, e, nullptr);
    EXPECT_EQ(RotationMode(d.flag), 3);
    EXPECT_EQ(ScaleMode(d.flag), 3);
    EXPECT_EQ(Wide(d.flag), c.wide);
    EXPECT_EQ(d.bytes.size(), 2 + 1 + 6 + c.codeBytes);
    // One step of the 8- or 16-bit code, with room for truncation.
    const float tolerance = c.codeBytes == 1 ? 0.02f : 1e-4f;
    const float sign = engine::Quaternion::Dot(d.state.rotB, object.rotation) < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(d.state.rotB[i] * sign, object.rotation[i], tolerance) << i;
    if (c.rotationWidth != SceneState::BitPack_RS_16bit) ExpectSameRotScaleCodes(d.clientCodes, d.stored);
  }

  const EntryEncoding wide =
      Encoding(SceneState::BitPack_Pos_16bit | SceneState::BitPack_RS_32bit | Delta, SceneState::Quaternion_Y_Only);
  ObjectSnapshot object = Object(wide.origin);
  object.rotation = engine::Quaternion::AngleAxis(30, engine::Vector3(0, 1, 0));
  object.yawOnly = true;
  EXPECT_EQ(RotationMode(RoundTrip(object, wide, nullptr).flag), 3);
  EXPECT_NE(ScaleMode(RoundTrip(object, wide, nullptr).flag), 3) << "no yaw-only form at 32 bits";

  const EntryEncoding narrow =
      Encoding(SceneState::BitPack_Pos_16bit | SceneState::BitPack_RS_8bit | Delta, SceneState::Quaternion_Y_Only);
  object.scalable = true;
  const Decoded firstSight = RoundTrip(object, narrow, nullptr);
  EXPECT_EQ(ScaleMode(firstSight.flag), 2) << "a scalable object first gets its scale";
  const Decoded later = RoundTrip(object, narrow, &firstSight.stored);
  EXPECT_EQ(ScaleMode(later.flag), 0) << "unchanged: nothing to send";
  object.rotation = engine::Quaternion::AngleAxis(50, engine::Vector3(0, 1, 0));
  const Decoded turned = RoundTrip(object, narrow, &firstSight.stored);
  EXPECT_EQ(RotationMode(turned.flag), 3);
  EXPECT_EQ(ScaleMode(turned.flag), 3);
}

}  // namespace
}  // namespace devserver
