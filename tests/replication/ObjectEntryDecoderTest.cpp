/*
 * Feeds hand-built object entries to ObjectEntryDecoder::Read and checks the decoded position,
 * rotation and scale, the stored codes that later deltas build on, and the number of bytes
 * consumed. A test picks the packet's encoding with Enc, builds the entry with Flag and Bytes, and
 * passes both to Decode, which runs Read on copies of the starting state and returns what became
 * of them. Expected numbers follow from the bit layouts, so a change of layout must be made in the
 * tables as well. The fixture sets the static frame rate in SceneState before each test and resets
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"
#include "replication/ObjectEntryDecoder.h"
#include "replication/SceneState.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr int32_t kFrame = 100;
// Fills only the low 12 bits of the id word. The top four, called hb in the cases, carry extra
// position bits: 0x5000 | kId gives hb = 5.
constexpr uint16_t kId = 0x123;
const Vector3 kOrigin{10, 20, 30};

// Position width 12, 14, 16, 32 bits; rotation/scale width 8, 10, 12, 16, 32 bits.
constexpr int W12 = 0, W14 = 1, W16 = 2, W32 = 3;
// Already shifted to bits 2 to 4 of the bitpack flags, so a width of each kind can be combined
// with |. The position width takes bits 0 and 1.
constexpr int Q8 = 0, Q10 = 4, Q12 = 8, Q16 = 12, Q32 = 16;
// With this bit set, an entry starts with a flag byte choosing a mode for each part. Without it,
// everything travels in full.
constexpr int kDelta = 32;
// Encoding flags: projection, quaternion encoding, spherical packing.
constexpr int Origin = 0, Inverse = 1, Ndc = 2, Spherical = 3;
// These sit in bits 2 and 3 of the encoding flags, above the projection. The fourth value decodes
// like Raw.
constexpr int Raw = 0, ArcSin = 4, Smallest = 8, Unused = 12;
// Takes effect only with the spherical projection at 12 and 14 bits.
constexpr int kPackX = 16;

// Position mode in bits 0 to 2, rotation mode in bits 3 and 4, scale mode in bits 5 and 6, and the
// wide bit on top. Flag(0, 3, 2, 1) is 24 + 64 + 128 = 0xD8. Arguments are not masked, so one out
// of range would spill into its neighbour.
uint8_t Flag(int m, int r, int s, int wide = 0) { return static_cast<uint8_t>(m | r << 3 | s << 5 | wide << 7); }

// The bytes of an entry after its id word, little-endian.
struct Bytes {
  // Deliberately not explicit, so the tables can write a plain braced list. Each value is cut to
  // its low eight bits.
  Bytes(std::initializer_list<int> bytes = {}) {
    for (int b : bytes) data.push_back(static_cast<uint8_t>(b));
  }
  Bytes& U16(uint16_t v) {
    data.push_back(static_cast<uint8_t>(v & 0xFF));
    data.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  Bytes& F32(float f) {
    const auto bits = std::bit_cast<uint32_t>(f);
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
  Bytes& Append(const Bytes& o) {
    data.insert(data.end(), o.data.begin(), o.data.end());
    return *this;
  }
  std::vector<uint8_t> data;
};

// A flag byte announcing full position codes and no rotation or scale, then the codes.
Bytes PositionOnly(int w, const Bytes& codes) {
  // Indexed by the W constants: the first full mode is 4 at 12 bits, 5 at 14 and 6 at 16, since
  // wider codes have more delta modes below it. At 32 bits any mode but 0 would do.
  static constexpr int fullMode[] = {4, 5, 6, 7};
  return Bytes{Flag(fullMode[w], 0, 0)}.Append(codes);
}

// Leaves the clip distance, K, range factor and inverse matrix at their defaults. Tests of the
// projections that use them fill them in afterwards.
PacketEncoding Enc(int bitpack, int encoding = Origin) {
  PacketEncoding e;
  e.bitpackFlags = static_cast<uint8_t>(bitpack);
  e.encodingFlags = static_cast<uint8_t>(encoding);
  e.origin = kOrigin;
  return e;
}

// The object as it stands before the entry. allowScale decides whether a scale follows where no
// flag byte says so, and for avatars.
struct Target {
  PredictPosRotScale state;
  LastReceived codes;
  bool allowScale = false;
  bool isAvatar = false;
};

struct Result {
  PredictPosRotScale state;
  LastReceived codes;
  size_t bytesRead = 0;
  bool failed = false;
};

// The target is taken by value and Read changes that copy, so a row's starting codes can be used
// afterwards to work out the expected ones.
Result Decode(const PacketEncoding& encoding, uint16_t idWord, const Bytes& bytes, Target target = {}) {
  PacketReader reader(bytes.data);
  ObjectEntryDecoder::Read(reader, idWord, encoding, kFrame,
                           {target.state, target.codes, target.allowScale, target.isAvatar});
  return {target.state, target.codes, reader.GetBytesRead(), reader.HasFailedReads()};
}

// An object that had an entry the frame before, its rates running.
PredictPosRotScale Tracked() {
  PredictPosRotScale s;
  s.currentFrame = kFrame - 1;
  s.firstFrame = false;
  s.lastPosFrame = s.lastRotFrame = s.lastScaleFrame = kFrame - 1;
  // Distinct values and running rates, so a test can tell a field that was kept from one that was
  // overwritten or stopped.
  s.posB = {7, 8, 9};
  s.vel = {1, 2, 3};
  s.rotB = Quaternion::identity();
  s.ooSlerpTime = 2;
  s.lastScale = 2;
  s.scaleVel = 3;
  return s;
}

// An entry that reads one byte too many or too few would shift everything after it in the packet,
// so the count matters as much as the values.
void ExpectAllConsumed(const Result& r, size_t size) {
  EXPECT_EQ(r.bytesRead, size);
  EXPECT_FALSE(r.failed);
}

void ExpectNear(const Vector3& v, const Vector3& e, float tolerance) {
  EXPECT_NEAR(v.x, e.x, tolerance);
  EXPECT_NEAR(v.y, e.y, tolerance);
  EXPECT_NEAR(v.z, e.z, tolerance);
}

// Compares part by part. A quaternion and its negative are the same rotation but fail here, so the
// tests also fix the sign.
void ExpectNear(const Quaternion& q, const Quaternion& e, float tolerance) {
  EXPECT_NEAR(q.x, e.x, tolerance);
  EXPECT_NEAR(q.y, e.y, tolerance);
  EXPECT_NEAR(q.z, e.z, tolerance);
  EXPECT_NEAR(q.w, e.w, tolerance);
}

void ExpectCodes(const LastReceived& c, const LastReceived& e) {
  EXPECT_EQ(c.lpx, e.lpx);
  EXPECT_EQ(c.lpy, e.lpy);
  EXPECT_EQ(c.lpz, e.lpz);
  EXPECT_EQ(c.lrx, e.lrx);
  EXPECT_EQ(c.lry, e.lry);
  EXPECT_EQ(c.lrz, e.lrz);
  EXPECT_EQ(c.ls, e.ls);
}

class ObjectEntryDecoderTest : public ::testing::Test {
 protected:
  ObjectEntryDecoderTest() {
    SceneState::ResetStatics();
    SceneState::serverFrameRate = 20;
    SceneState::interframeTime = 0.05f;
  }
  // The statics outlive the test, so they are reset here too, or later tests in the same process
  // would inherit this frame rate.
  ~ObjectEntryDecoderTest() override { SceneState::ResetStatics(); }
};

// Bits outside the defined fields, such as 64 and 128 in the bitpack flags, must not disturb the
// result. Undefined rotation widths report 0 bits here; Read turns them into an error.
TEST(ObjectEntryDecoderEncodingTest, FlagBytesSelectWidthsProjectionAndEncoding) {
  struct Case {
    int bitpack, encoding;
    int w, q;
    bool delta;
    int projection, quaternion;
    bool packX;
  };
  const Case cases[] = {
      {W12 | Q8, Origin | Raw, 12, 8, false, Origin, Raw, false},
      {W14 | Q10 | kDelta | 64 | 128, Inverse | ArcSin, 14, 10, true, Inverse, ArcSin, false},
      {W16 | Q12, Ndc | Smallest | 32, 16, 12, false, Ndc, Smallest, false},
      {W32 | Q16 | kDelta, Spherical | Unused | kPackX, 32, 16, true, Spherical, Unused, true},
      {W12 | Q32, Spherical | kPackX, 12, 32, false, Spherical, Raw, true},
      {W12 | 20, Origin, 12, 0, false, Origin, Raw, false},  // rotation widths 5..7 are not defined
      {W12 | 28, Origin, 12, 0, false, Origin, Raw, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitpack);
    const PacketEncoding e = Enc(c.bitpack, c.encoding);
    EXPECT_EQ(e.PositionBits(), c.w);
    EXPECT_EQ(e.RotationBits(), c.q);
    EXPECT_EQ(e.CompressDelta(), c.delta);
    EXPECT_EQ(e.Projection(), c.projection);
    EXPECT_EQ(e.QuaternionEncoding(), c.quaternion);
    EXPECT_EQ(e.PackX(), c.packX);
  }
}

// Deltas are signed, and dz always takes bits from hb. Mode 1 has a nibble each for dx and dy,
// with hb as dz. Mode 2 has seven bits each for dx and dy, then the top two of dz, with hb as its
// low four. Mode 3 has a byte per axis, extended by id word bit 14 for dx, bit 15 for dy and bits
// 12 and 13 for dz: 0x1123 with a last byte 0x05 gives 256 + 5 = 261.
TEST_F(ObjectEntryDecoderTest, PositionDeltasAddToTheLastCodes) {
  struct Case {
    std::string name;
    int w;
    int m;
    uint16_t idWord;
    Bytes bytes;
    LastReceived base;
    int dx, dy, dz;
  };
  const LastReceived base{1000, 1000, 1000};
  // Mode 4 has 12 bits per axis, dz being its byte shifted up four with hb below. Mode 5 adds a
  // fifth byte with two more top bits per axis: 0x16 gives 2 to dx, 1 to dy and 1 to dz, so dx is
  // 0x2000, or -8192, and dz is 0x1001, or 4097.
  const Case cases[] = {
      {"m1 nibbles and hb", W12, 1, 0x8123, {0x7F}, base, -1, 7, -8},
      {"m1 at 16 bits", W16, 1, 0x7123, {0x80}, base, 0, -8, 7},
      {"m1 sums wrap at 16 bits", W14, 1, 0x0123, {0x1F}, {0, 0xFFFF, 7}, -1, 1, 0},
      {"m2 negative extremes", W12, 2, 0x0123, {0xC0, 0xBF}, base, -64, -1, -32},
      {"m2 positive extremes", W16, 2, 0xF123, {0xBF, 0x40}, base, 63, 1, 31},
      {"m3 id word bits 14 and 15", W12, 3, 0xC123, {0xFF, 0x00, 0x00}, base, -1, -256, 0},
      {"m3 id word bit 15 is dy's", W12, 3, 0x8123, {0xFF, 0xFF, 0x00}, base, 255, -1, 0},
      {"m3 hb bits 12 and 13 extend dz", W14, 3, 0x3123, {0x00, 0x00, 0xFF}, base, 0, 0, -1},
      {"m3 positive", W16, 3, 0x1123, {0x80, 0xFF, 0x05}, base, 128, 255, 261},
      {"m4 at 14 bits", W14, 4, 0xF123, {0x00, 0xF8, 0x7F, 0xFF}, base, -2048, 2047, -1},
      {"m4 at 16 bits", W16, 4, 0x1123, {0xFF, 0x07, 0x80, 0x00}, base, 2047, -2048, 1},
      {"m5 at 16 bits", W16, 5, 0x1123, {0x00, 0xF0, 0xFF, 0x00, 0x16}, base, -8192, 8191, 4097},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = Bytes{Flag(c.m, 0, 0)}.Append(c.bytes);
    const Result r = Decode(Enc(c.w | Q8 | kDelta), c.idWord, bytes, {{}, c.base});
    ExpectAllConsumed(r, bytes.data.size());
    // Sums are cut to 16 bits whatever the position width: 0 - 1 becomes 0xFFFF, and 0xFFFF + 1
    // becomes 0.
    EXPECT_EQ(r.codes.lpx, static_cast<uint16_t>(c.base.lpx + c.dx));
    EXPECT_EQ(r.codes.lpy, static_cast<uint16_t>(c.base.lpy + c.dy));
    EXPECT_EQ(r.codes.lpz, static_cast<uint16_t>(c.base.lpz + c.dz));
    EXPECT_EQ(r.state.currentFrame, kFrame);
    EXPECT_EQ(r.state.lastPosFrame, kFrame);
  }
}

// With spherical packing, x moves up two bits and the modes above the first full one give a shift
// e. For e = 1 or 2, y moves right by e with its sign kept, and the bits it loses refine x. At 14
// bits with e = 1, y = 0x6AB1 becomes 0x7558 and its lost bit 1 turns x = 0x48D0 into 0x48D2.
TEST_F(ObjectEntryDecoderTest, FullPositionCodesByWidthAndProjection) {
  struct Case {
    std::string name;
    int w;
    int encoding;
    int m;
    Bytes bytes;
    uint16_t x, y, z;
  };
  // At 12 bits, byte 0 and the low nibble of byte 1 form x = 0x234. The high nibble of byte 1 and
  // byte 2 form y = 0xAB1, and hb over byte 3 forms z = 0x5CD.
  const Bytes b12{0x34, 0x12, 0xAB, 0xCD};
  // The fifth byte, 0xD9, supplies the top bits, split by projection: 2, 2 and 4 for x, y and z
  // normally; 3, 2 and 3 when spherical; 2, 3 and 3 when packed.
  const Bytes b14{0x34, 0x12, 0xAB, 0xCD, 0xD9};
  // A y with its sign bit clear, 0x3B2, shows that the shift brings in zeros there and ones for a
  // negative y.
  const Bytes b12Positive{0x34, 0x22, 0x3B, 0xCD};
  const Case cases[] = {
      {"12 bits, hb is z bits 8-11", W12, Origin, 4, b12, 0x234, 0xAB1, 0x5CD},
      {"14 bits", W14, Ndc, 5, b14, 0x1234, 0x2AB1, 0xD5CD},
      {"14 bits spherical", W14, Spherical, 5, b14, 0x1234, 0x3AB1, 0x65CD},
      {"14 bits spherical packed", W14, Spherical | kPackX, 5, b14, 0x48D0, 0x6AB1, 0x65CD},
      {"14 bits packed e=1", W14, Spherical | kPackX, 6, b14, 0x48D2, 0x7558, 0x65CD},
      {"14 bits packed e=2", W14, Spherical | kPackX, 7, b14, 0x48D1, 0x7AAC, 0x65CD},
      {"16 bits ignores hb", W16, Origin, 6, {0x34, 0x12, 0xB1, 0xAB, 0xCD, 0x5F}, 0x1234, 0xABB1, 0x5FCD},
      {"12 bits spherical packed e=0", W12, Spherical | kPackX, 4, b12, 0x8D0, 0xAB1, 0x5CD},
      {"12 bits packed e=1, negative y", W12, Spherical | kPackX, 5, b12, 0x8D2, 0xD58, 0x5CD},
      {"12 bits packed e=2, negative y", W12, Spherical | kPackX, 6, b12, 0x8D1, 0xEAC, 0x5CD},
      {"12 bits packed e=2, positive y", W12, Spherical | kPackX, 6, b12Positive, 0x8D2, 0x0EC, 0x5CD},
      {"12 bits packed e=3 shifts x only", W12, Spherical | kPackX, 7, b12, 0x8D0, 0xAB1, 0x5CD},
      {"12 bits spherical without packing ignores e", W12, Spherical, 6, b12, 0x234, 0xAB1, 0x5CD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = Bytes{Flag(c.m, 0, 0)}.Append(c.bytes);
    // The old codes 1, 2, 3 must be replaced, not added to, since these modes carry whole codes.
    const Result r = Decode(Enc(c.w | Q8 | kDelta, c.encoding), 0x5000 | kId, bytes, {{}, {1, 2, 3}});
    ExpectAllConsumed(r, bytes.data.size());
    EXPECT_EQ(r.codes.lpx, c.x);
    EXPECT_EQ(r.codes.lpy, c.y);
    EXPECT_EQ(r.codes.lpz, c.z);
  }
}

// The flags alone tell how many bytes an entry has, so an undefined combination leaves no way to
// find the next entry. The undefined rotation width throws even though that entry carries no
// rotation.
TEST_F(ObjectEntryDecoderTest, UndefinedFlagsThrowBeforeTheStreamGoesAstray) {
  struct Case {
    std::string name;
    int bitpack, encoding;
    int m;
    std::string message;
  };
  const Case cases[] = {
      {"m5 at 12 bits", W12 | Q8 | kDelta, Origin, 5, "position mode 5 is not defined at 12-bit positions"},
      {"m7 at 12 bits", W12 | Q8 | kDelta, Ndc, 7, "position mode 7 is not defined at 12-bit positions"},
      {"m6 at 14 bits", W14 | Q8 | kDelta, Inverse, 6, "position mode 6 is not defined at 14-bit positions"},
      {"m7 at 14 bits", W14 | Q8 | kDelta, Origin | kPackX, 7, "position mode 7 is not defined at 14-bit positions"},
      {"m7 at 16 bits spherical", W16 | Q8 | kDelta, Spherical | kPackX, 7,
       "position mode 7 is not defined at 16-bit positions"},
      {"rotation width 5", W16 | 20 | kDelta, Origin, 0, "rotation precision flags 20 are not defined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Six bytes are enough for full position codes at 16 bits, the longest in this table, so the
    // error cannot come from missing data.
    const Bytes bytes = Bytes{Flag(c.m, 0, 0)}.Append(Bytes{0, 0, 0, 0, 0, 0});
    try {
      Decode(Enc(c.bitpack, c.encoding), kId, bytes);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // 32-bit positions take any mode but 0 as floats.
  for (int m = 1; m < 8; ++m) {
    SCOPED_TRACE(m);
    const Bytes bytes = Bytes{Flag(m, 0, 0)}.F32(1).F32(2).F32(3);
    const Result r = Decode(Enc(W32 | Q8 | kDelta), kId, bytes);
    ExpectAllConsumed(r, 13);
    EXPECT_EQ(r.state.posB, kOrigin + Vector3(1, 2, 3));
  }
}

// Mode 0 carries no position codes at 12 to 16 bits, and hb is ignored. At 32 bits three floats
// still travel and must be read past, but their values are not applied. The velocity drops to zero
// while the position, its frame and the codes stay.
TEST_F(ObjectEntryDecoderTest, UnchangedPositionStopsTheObjectWhereItIs) {
  struct Case {
    int w;
    Bytes bytes;
  };
  const Case cases[] = {{W12, {}}, {W16, {}}, {W32, Bytes{}.F32(1).F32(2).F32(3)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    const Bytes bytes = Bytes{Flag(0, 0, 0)}.Append(c.bytes);
    const Result r = Decode(Enc(c.w | Q8 | kDelta), 0xF000 | kId, bytes, {Tracked(), {5, 6, 7}});
    ExpectAllConsumed(r, bytes.data.size());
    EXPECT_EQ(r.state.vel, Vector3::zero());
    EXPECT_EQ(r.state.posB, Vector3(7, 8, 9));
    EXPECT_EQ(r.state.lastPosFrame, kFrame - 1);
    ExpectCodes(r.codes, {5, 6, 7});
  }
}

// The codes cover -256 to +256 around the origin, and the highest is twice the middle one: 0, 2047
// and 4094 at 12 bits. That leaves the very last code unused and puts zero exactly on a code.
// Floats are plain offsets.
TEST_F(ObjectEntryDecoderTest, OriginProjectionOffsetsFromTheOrigin) {
  struct Case {
    int w;
    uint16_t idWord;
    Bytes bytes;
  };
  // x the middle code, y the lowest, z the highest encoded one.
  const Case cases[] = {
      {W12, 0xF000 | kId, {0xFF, 0x07, 0x00, 0xFE}},
      {W14, 0xF000 | kId, {0xFF, 0x0F, 0x00, 0xFE, 0x31}},
      {W16, kId, Bytes{}.U16(32767).U16(0).U16(65534)},
      {W32, kId, Bytes{}.F32(0).F32(-256).F32(256)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    const Bytes bytes = PositionOnly(c.w, c.bytes);
    const Result r = Decode(Enc(c.w | Q8 | kDelta), c.idWord, bytes);
    ExpectAllConsumed(r, bytes.data.size());
    EXPECT_EQ(r.state.posB.x, kOrigin.x);
    EXPECT_EQ(r.state.posB.y, kOrigin.y - 256);
    EXPECT_NEAR(r.state.posB.z, kOrigin.z + 256, 1e-3f);
  }
}

// A wire value between -1 and 1 is multiplied by the range factor, and the result v lands at (1 /
// (1 - |v|) - 1) * K with the sign of v. This gives finer steps near the origin.
TEST_F(ObjectEntryDecoderTest, InverseProjectionMapsTheRangeOntoTheClipDistance) {
  struct Case {
    std::string name;
    float k;
    int w;
    Bytes bytes;
    Vector3 offset;
  };
  const float k = 10;
  const float d = 100;
  // With K = 10 and D = 100, s = 1 - 10/110 = 0.909. At v = s the formula gives (11 - 1) * 10 =
  // 100, exactly D.
  const float s = 1 - k / (k + d);
  // v = s/2 lies at (1/(1 - v) - 1) * K.
  const float half = (1 / (1 - s / 2) - 1) * k;
  const Case cases[] = {
      {"+-s to +-D", k, W32, Bytes{}.F32(1).F32(-1).F32(0), {d, -d, 0}},
      {"inside the range", k, W32, Bytes{}.F32(0.5f).F32(-0.5f).F32(0), {half, -half, 0}},
      {"codes", k, W16, Bytes{}.U16(65534).U16(0).U16(32767), {d, -d, 0}},
      {"without K the map is linear", 0, W32, Bytes{}.F32(0.5f).F32(-0.25f).F32(1), {50, -25, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketEncoding e = Enc(c.w | Q8 | kDelta, Inverse);
    e.sphericalK = c.k;
    e.clipDistance = d;
    e.rangeFactor = c.k > 0 ? s : 1;
    const Bytes bytes = PositionOnly(c.w, c.bytes);
    const Result r = Decode(e, kId, bytes);
    ExpectAllConsumed(r, bytes.data.size());
    ExpectNear(r.state.posB, kOrigin + c.offset, 0.01f);
  }
}

TEST_F(ObjectEntryDecoderTest, SphericalProjectionPlacesByAngleAndDistance) {
  struct Case {
    std::string name;
    int w;
    int encoding;
    uint16_t idWord;
    Bytes bytes;
    float k;
    Vector3 offset;
  };
  // A quarter turn is a quarter of each range: 0x400 of 0x1000 at 12 bits, 0x2000 of 0x8000 at 14
  // bits, and 0x4000 of 0x10000 when the 14-bit code is packed and shifted up by two.
  const float d = 100;
  // Each width's codes for a quarter turn from +z towards +x, level, at the far end of the range.
  const Case cases[] = {
      {"12 bits", W12, Spherical, 0xF000 | kId, {0x00, 0x04, 0x00, 0xFF}, 0, {d, 0, 0}},
      {"12 bits packed", W12, Spherical | kPackX, 0xF000 | kId, {0x00, 0x04, 0x00, 0xFF}, 0, {d, 0, 0}},
      {"14 bits", W14, Spherical, 0xF000 | kId, {0x00, 0x00, 0x00, 0xFF, 0xE2}, 0, {d, 0, 0}},
      {"14 bits packed", W14, Spherical | kPackX, 0xF000 | kId, {0x00, 0x00, 0x00, 0xFF, 0xE1}, 0, {d, 0, 0}},
      {"16 bits", W16, Spherical, kId, Bytes{}.U16(0x4000).U16(0).U16(0xFFFF), 0, {d, 0, 0}},
      {"16 bits packed", W16, Spherical | kPackX, kId, Bytes{}.U16(0x4000).U16(0).U16(0xFFFF), 0, {d, 0, 0}},
      {"floats", W32, Spherical, kId, Bytes{}.F32(1.5707964f).F32(0).F32(1), 0, {d, 0, 0}},
      {"elevation is a sine", W32, Spherical, kId, Bytes{}.F32(0).F32(0.6f).F32(1), 0, {0, 60, 80}},
      {"half way", W32, Spherical, kId, Bytes{}.F32(3.1415927f).F32(0).F32(0.5f), 0, {0, 0, -50}},
      {"K maps the far end to D", W32, Spherical, kId, Bytes{}.F32(0).F32(0).F32(1), 10, {0, 0, d}},
      {"K: half way lies at K",
       W32,
       Spherical,
       kId,
       Bytes{}.F32(0).F32(0).F32(0.5f / (1 - 10 / (10 + d))),
       10,
       {0, 0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = PositionOnly(c.w, c.bytes);
    PacketEncoding e = Enc(c.w | Q8 | kDelta, c.encoding);
    e.sphericalK = c.k;
    e.clipDistance = d;
    e.rangeFactor = c.k > 0 ? 1 - c.k / (c.k + d) : 1;
    const Result r = Decode(e, c.idWord, bytes);
    ExpectAllConsumed(r, bytes.data.size());
    ExpectNear(r.state.posB, kOrigin + c.offset, 0.05f);
  }
}

TEST_F(ObjectEntryDecoderTest, SphericalPitchCodeBelowMinusOneStaysFinite) {
  // 0x800 at 12 bits decodes to -2048/2047, just below -1: straight down, not NaN.
  PacketEncoding e = Enc(W12 | Q8 | kDelta, Spherical);
  // The level part is the root of 1 - y², which is slightly negative for this code, so it has to
  // be held at zero.
  e.clipDistance = 100;
  const Result r = Decode(e, 0xF000 | kId, PositionOnly(W12, {0x00, 0x00, 0x80, 0xFF}));
  ExpectNear(r.state.posB, kOrigin + Vector3(0, -100, 0), 0.1f);
}

TEST_F(ObjectEntryDecoderTest, NdcPositionsGoThroughTheInverseViewProjection) {
  // A projecting camera at (5, 2, -3) turned 30 degrees about y; its view space looks along -z, which is
  // the camera's forward.
  const Quaternion turn = Quaternion::AngleAxis(30, Vector3(0, 1, 0));
  const engine::Matrix4x4 view =
      engine::Matrix4x4::Scale({1, 1, -1}) * engine::Matrix4x4::TRS({5, 2, -3}, turn, {1, 1, 1}).inverse();
  const engine::Matrix4x4 viewProjection = engine::Matrix4x4::Perspective(60, 1.5f, 0.3f, 100) * view;
  const Vector3 world{10, 3, 6};
  const engine::Vector4 clip = viewProjection * engine::Vector4(world.x, world.y, world.z, 1);
  // The sender's side of the projection: dividing by w here is what the decoder has to undo with
  // the inverse matrix and a division of its own.
  const Vector3 ndc{clip.x / clip.w, clip.y / clip.w, clip.z / clip.w};
  ASSERT_GT(ndc.z, 0.0f);  // the depth carried is the clip depth itself, so only [0, 1] travels

  struct Case {
    std::string name;
    int w;
    Bytes bytes;
    float tolerance;
  };
  // x and y run from -1 to 1, mapped onto 0 to 65534 with 32767 as zero. Depth runs from 0 to 1
  // and uses all 65535 steps, so it is coded separately in the table.
  const auto symmetric = [](float v) { return static_cast<uint16_t>(std::lround((v + 1) * 32767)); };
  const Case cases[] = {
      {"floats", W32, Bytes{}.F32(ndc.x).F32(ndc.y).F32(ndc.z), 1e-3f},
      {"16-bit codes", W16,
       Bytes{}.U16(symmetric(ndc.x)).U16(symmetric(ndc.y)).U16(static_cast<uint16_t>(std::lround(ndc.z * 65535))),
       0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacketEncoding e = Enc(c.w | Q8 | kDelta, Ndc);
    e.invviewproj = viewProjection.inverse();
    const Bytes bytes = PositionOnly(c.w, c.bytes);
    const Result r = Decode(e, kId, bytes);
    ExpectAllConsumed(r, bytes.data.size());
    ExpectNear(r.state.posB, world, c.tolerance);
  }
}

// Mode 3 for rotation or scale selects form 2, otherwise form 0, and the wide bit adds one. Forms
// 0 to 2 add deltas and form 3 carries whole codes. With scale, form 0 has four nibbles: 8F 71
// gives -1, -8, 1 and 7. Without it, the outer parts get five bits, and the middle one takes its
// low three from byte 0 and its high three from byte 1.
TEST_F(ObjectEntryDecoderTest, RotationScaleFormsReadAndStoreTheirCodes) {
  struct Case {
    std::string name;
    int q;
    uint8_t flag;
    // Form 1 sends a low nibble per part and then a byte with two top bits for each. In F0 5A 9C
    // the nibbles are 0, F, A, 5 and the top bits 0, 3, 1, 2, so the deltas are 0, -1, 26 and -27.
    // Form 2 has one signed byte per part.
    Bytes bytes;
    // In form 3 at 10 bits, the byte after the three rotation bytes holds the top bits of all four
    // codes: E6 gives 2, 1, 2, 3. At 12 bits, neighbouring codes share a byte: A2 ends x = 0x211
    // and begins y = 0x33A. A scale sent alone still needs its shared byte, so it takes two.
    LastReceived expected;  // position codes stay 0
    bool rotates;
    bool scales;
  };
  // Base codes: rotation 100, 100, 100 and scale 50.
  const Case cases[] = {
      {"form 0, five-bit outer deltas", Q8, Flag(0, 2, 0), {0xFF, 0xB0}, {0, 0, 0, 99, 115, 84, 50}, true, false},
      {"form 0, middle 16 is -16", Q8, Flag(0, 2, 1), {0x00, 0x40}, {0, 0, 0, 100, 84, 100, 50}, true, false},
      {"form 0, middle 63 is 31", Q8, Flag(0, 2, 0), {0xE0, 0xE0}, {0, 0, 0, 100, 131, 100, 50}, true, false},
      {"form 0 with scale", Q8, Flag(0, 2, 2), {0x8F, 0x71}, {0, 0, 0, 99, 92, 101, 57}, true, true},
      {"form 0 scale only drops the rotation",
       Q8,
       Flag(0, 0, 2),
       {0x8F, 0x71},
       {0, 0, 0, 100, 100, 100, 57},
       false,
       true},
      {"form 1", Q10, Flag(0, 2, 2, 1), {0xF0, 0x5A, 0x9C}, {0, 0, 0, 100, 99, 126, 23}, true, true},
      {"form 1 rotation only", Q12, Flag(0, 2, 1, 1), {0xF0, 0x5A, 0x9C}, {0, 0, 0, 100, 99, 126, 50}, true, false},
      {"form 2", Q10, Flag(0, 3, 2), {0x80, 0x7F, 0x01, 0xFF}, {0, 0, 0, 65508, 227, 101, 49}, true, true},
      {"form 2 rotation only", Q12, Flag(0, 3, 1), {0x80, 0x7F, 0x01}, {0, 0, 0, 65508, 227, 101, 50}, true, false},
      {"form 2 scale only", Q8, Flag(0, 1, 3), {0x80}, {0, 0, 0, 100, 100, 100, 65458}, false, true},
      {"form 3 at 8 bits",
       Q8,
       Flag(0, 3, 2, 1),
       {0x11, 0x22, 0x33, 0x44},
       {0, 0, 0, 0x11, 0x22, 0x33, 0x44},
       true,
       true},
      {"form 3 at 10 bits",
       Q10,
       Flag(0, 2, 3, 1),
       {0x11, 0x22, 0x33, 0xE6, 0x44},
       {0, 0, 0, 0x211, 0x122, 0x233, 0x344},
       true,
       true},
      {"form 3 at 10 bits, scale only",
       Q10,
       Flag(0, 0, 3, 1),
       {0x80, 0x10},
       {0, 0, 0, 100, 100, 100, 0x210},
       false,
       true},
      {"form 3 at 12 bits",
       Q12,
       Flag(0, 3, 2, 1),
       {0x11, 0xA2, 0x33, 0x44, 0x5B, 0x66},
       {0, 0, 0, 0x211, 0x33A, 0xB44, 0x665},
       true,
       true},
      {"form 3 at 12 bits, rotation only",
       Q12,
       Flag(0, 3, 0, 1),
       {0x11, 0xA2, 0x33, 0x44, 0x5B},
       {0, 0, 0, 0x211, 0x33A, 0xB44, 50},
       true,
       false},
      {"form 3 at 12 bits, scale only",
       Q12,
       Flag(0, 1, 3, 1),
       {0x70, 0x12},
       {0, 0, 0, 100, 100, 100, 0x127},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = Bytes{c.flag}.Append(c.bytes);
    const Result r = Decode(Enc(W12 | c.q | kDelta), kId, bytes, {{}, {0, 0, 0, 100, 100, 100, 50}});
    ExpectAllConsumed(r, bytes.data.size());
    ExpectCodes(r.codes, c.expected);
    // A part without data keeps the default frame number 0, so this catches a value that was read
    // but wrongly applied, as in the scale-only case of form 0.
    EXPECT_EQ(r.state.lastRotFrame, c.rotates ? kFrame : 0);
    EXPECT_EQ(r.state.lastScaleFrame, c.scales ? kFrame : 0);
  }
}

// At 16 and 32 bits the values always travel in full. Forms 0 to 2 still put their usual delta
// bytes first, which must be skipped; form 3 has none. The stored codes stay as they are, since
// wide values are not deltas.
TEST_F(ObjectEntryDecoderTest, WideRotationsFollowTheFormBytesAndKeepTheCodes) {
  struct Case {
    std::string name;
    int q;
    uint8_t flag;
    size_t formBytes;
  };
  const Case cases[] = {
      {"form 0 at 16 bits", Q16, Flag(0, 2, 0), 2},
      {"form 0 with scale at 16 bits", Q16, Flag(0, 2, 2), 2},
      {"form 1 at 32 bits", Q32, Flag(0, 2, 2, 1), 3},
      {"form 2 at 16 bits", Q16, Flag(0, 3, 0), 3},
      {"form 2 with scale at 32 bits", Q32, Flag(0, 3, 2), 4},
      {"form 3 at 16 bits", Q16, Flag(0, 3, 2, 1), 0},
      {"form 3 at 32 bits", Q32, Flag(0, 2, 3, 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Modes 2 and 3 are the ones that carry a scale. The two bits are taken from the flag built
    // for the case.
    const bool scales = ((c.flag >> 5) & 3) >= 2;
    Bytes bytes{c.flag};
    for (size_t i = 0; i < c.formBytes; ++i) bytes.data.push_back(0x5A);
    if (c.q == Q16) {
      // Code 65534 is 1 and 32767 is 0, so w comes out as 0. The scale is 0x6000 / 4096 = 6.
      bytes.U16(65534).U16(32767).U16(32767);
      if (scales) bytes.U16(0x6000);
    } else {
      bytes.F32(0.6f).F32(0).F32(0);
      if (scales) bytes.F32(6);
    }
    const LastReceived base{0, 0, 0, 100, 100, 100, 50};
    const Result r = Decode(Enc(W12 | c.q | kDelta), kId, bytes, {{}, base});
    ExpectAllConsumed(r, bytes.data.size());
    ExpectCodes(r.codes, base);
    ExpectNear(r.state.rotB, c.q == Q16 ? Quaternion(1, 0, 0, 0) : Quaternion(0.6f, 0, 0, 0.8f), 1e-6f);
    if (scales) {
      EXPECT_EQ(r.state.lastScale, 6.0f);
    }
  }
}

// Raw and arc sine send x, y and z, and w is the positive root of what remains. Arc sine codes
// pass through a sine: 169 at 8 bits is 42/127 = 0.331 of a quarter turn, whose sine is 0.496. At
// 16 and 32 bits the encoding is ignored.
TEST_F(ObjectEntryDecoderTest, QuaternionEncodingsRebuildTheRotation) {
  struct Case {
    std::string name;
    int q;
    int encoding;
    Bytes bytes;
    Quaternion expected;
  };
  // Smallest three uses the top bit of x and of y for the slot left out, and that of z for its
  // sign. The other bits span -h to h. For 85 3F 80 the slot is 1, so y is rebuilt as -0.276, and
  // the y code carries w, here 0.
  const float h = 0.70710677f;
  const Case cases[] = {
      {"8-bit raw", Q8, Raw, {254, 127, 127}, {1, 0, 0, 0}},
      {"8-bit arc sine", Q8, ArcSin, {169, 127, 127}, {0.4964253f, 0, 0, 0.8680748f}},
      {"8-bit smallest three: slot and sign in bit 7",
       Q8,
       Smallest,
       {0x85, 0x3F, 0x80},
       {-0.6509872f, -0.2760719f, -h, 0}},
      {"10-bit raw", Q10, Raw, {0xFF, 0xFE, 0xFF, 0x1D}, {0, 1, 0, 0}},
      {"10-bit smallest three", Q10, Smallest, {0xFF, 0xFF, 0xFE, 0x1A}, {0, 0, h, h}},
      {"12-bit smallest three", Q12, Smallest, {0xFF, 0xF3, 0xBF, 0x00, 0x08}, {0, 0, -h, -h}},
      {"12-bit arc sine", Q12, ArcSin, {0xFF, 0xF7, 0x7F, 0xFE, 0x0F}, {0, 0, 1, 0}},
      {"12-bit unused is raw", Q12, Unused, {0xFF, 0xFB, 0x7F, 0xFF, 0x07}, {0.5002443f, 0, 0, 0.8658843f}},
      {"16 bits whatever the encoding", Q16, Smallest, Bytes{}.U16(32767).U16(32767).U16(65534), {0, 0, 1, 0}},
      {"32 bits", Q32, ArcSin, Bytes{}.F32(0.6f).F32(0).F32(0), {0.6f, 0, 0, 0.8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = Bytes{Flag(0, 3, 0, 1)}.Append(c.bytes);
    const Result r = Decode(Enc(W12 | c.q | kDelta, Origin | c.encoding), kId, bytes);
    ExpectAllConsumed(r, bytes.data.size());
    ExpectNear(r.state.rotB, c.expected, 1e-3f);
  }
}

// The code is a fraction of 16: at 8 bits 16 means scale 1, at 10 bits 64 and at 12 bits 256. Code
// 0x805 is 2053 / 256 = 8.0195. At 16 and 32 bits the stored code keeps its old 50.
TEST_F(ObjectEntryDecoderTest, ScaleCodesCoverZeroToSixteen) {
  struct Case {
    int q;
    Bytes bytes;
    float scale;
    uint16_t code;  // stored at 8 to 12 bits
  };
  const Case cases[] = {
      {Q8, {16}, 1, 16},
      {Q8, {128}, 8, 128},
      {Q10, {0x00, 64}, 1, 64},
      {Q10, {0xC0, 0x00}, 12, 0x300},
      {Q12, {0x00, 16}, 1, 256},
      {Q12, {0x50, 0x80}, 8.01953125f, 0x805},
      {Q16, Bytes{}.U16(4096), 1, 50},
      {Q16, Bytes{}.U16(0x8000), 8, 50},
      {Q32, Bytes{}.F32(2.5f), 2.5f, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const Bytes bytes = Bytes{Flag(0, 0, 3, 1)}.Append(c.bytes);
    const Result r = Decode(Enc(W12 | c.q | kDelta), kId, bytes, {{}, {0, 0, 0, 0, 0, 0, 50}});
    ExpectAllConsumed(r, bytes.data.size());
    EXPECT_EQ(r.state.lastScale, c.scale);
    EXPECT_EQ(r.codes.ls, c.code);
  }
}

// Rotation mode 3 with scale mode 3 means that one code stands for the whole rotation, about y
// only. Under smallest three the wide bit tells which part was sent, y when set and w when clear,
// scaled to at most 0.707: (192 - 127) / 127 * 0.7071 = 0.3619. Under the other encodings y is
// sent, and arc sine is read as raw.
TEST_F(ObjectEntryDecoderTest, YawOnlyEntriesTurnAboutTheVerticalAxis) {
  struct Case {
    std::string name;
    int q;
    int encoding;
    int wide;
    Bytes bytes;
    Quaternion rotation;
    // The code is stored as it was read, even when it is 16 bits long at 12-bit rotations. x and z
    // get their middle code and a new object's scale gets the code for 1, so that later deltas
    // have a base.
    LastReceived codes;
  };
  const LastReceived base{0, 0, 0, 1, 2, 3, 4};
  const Case cases[] = {
      {"8 bits, smallest three, narrow: w sent",
       Q8,
       Smallest,
       0,
       {0xC0},
       {0, 0.9322150f, 0, 0.3619050f},
       {0, 0, 0, 127, 0xC0, 127, 16}},
      {"8 bits, smallest three, wide: y sent",
       Q8,
       Smallest,
       1,
       {0xC0},
       {0, 0.3619050f, 0, 0.9322150f},
       {0, 0, 0, 127, 0xC0, 127, 16}},
      {"8 bits raw", Q8, Raw, 0, {0xC0}, {0, 0.5118110f, 0, 0.8590981f}, {0, 0, 0, 127, 0xC0, 127, 16}},
      {"10 bits read one byte",
       Q10,
       Smallest,
       1,
       {0xC0},
       {0, 0.3619050f, 0, 0.9322150f},
       {0, 0, 0, 511, 0xC0, 511, 64}},
      {"12 bits read two bytes",
       Q12,
       Raw,
       0,
       {0x00, 0xC0},
       {0, 0.5000458f, 0, 0.8659990f},
       {0, 0, 0, 2047, 0xC000, 2047, 256}},
      {"16 bits keep the codes", Q16, Smallest, 0, {0x00, 0xC0}, {0, 0.9354021f, 0, 0.3535857f}, base},
      {"16 bits arc sine", Q16, ArcSin, 1, {0x00, 0xC0}, {0, 0.5000458f, 0, 0.8659990f}, base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = Bytes{Flag(0, 3, 3, c.wide)}.Append(c.bytes);
    const Result r = Decode(Enc(W12 | c.q | kDelta, Origin | c.encoding), kId, bytes, {{}, base});
    ExpectAllConsumed(r, bytes.data.size());
    ExpectNear(r.state.rotB, c.rotation, 1e-5f);
    ExpectCodes(r.codes, c.codes);
    // A new track starts at scale 1, not moving.
    EXPECT_EQ(r.state.lastScale, 1.0f);
    EXPECT_EQ(r.state.lastScaleFrame, kFrame);
    EXPECT_EQ(r.state.scaleVel, 0.0f);
  }
}

// A tracked object keeps its scale and scale code, since this form sends none. Only the rate of
// change is stopped.
TEST_F(ObjectEntryDecoderTest, YawOnlyKeepsTheScaleOfATrackedObject) {
  for (const int q : {Q8, Q12}) {
    SCOPED_TRACE(q);
    const Bytes bytes{Flag(0, 3, 3), 0x80, 0x80};
    const Result r = Decode(Enc(W12 | q | kDelta), kId, bytes, {Tracked(), {0, 0, 0, 1, 2, 3, 77}});
    // Both widths get the same two code bytes. 8-bit rotations use one and leave the other; 12-bit
    // rotations use both.
    EXPECT_EQ(r.bytesRead, q == Q8 ? 2u : 3u);
    EXPECT_EQ(r.codes.ls, 77);
    EXPECT_EQ(r.state.lastScale, 2.0f);
    EXPECT_EQ(r.state.lastScaleFrame, kFrame - 1);
    EXPECT_EQ(r.state.scaleVel, 0.0f);
  }
}

TEST_F(ObjectEntryDecoderTest, YawOnlyAt32BitRotationsThrowsAfterThePositionAndAppliesNothing) {
  const Bytes bytes = Bytes{Flag(6, 3, 3)}.U16(32767).U16(32767).U16(32767).U16(0x4000);
  // Read is called directly, not through Decode, because an exception would leave no Result to
  // inspect.
  PredictPosRotScale state;
  LastReceived codes{1, 2, 3, 4, 5, 6, 7};
  PacketReader reader(bytes.data);
  EXPECT_THROW(ObjectEntryDecoder::Read(reader, kId, Enc(W16 | Q32 | kDelta), kFrame, {state, codes, false, false}),
               std::runtime_error);
  // The flag byte and six position bytes were read before the error. The state must be untouched
  // all the same, so nothing may be applied before the whole entry is decoded.
  EXPECT_EQ(reader.GetBytesRead(), 7u);
  EXPECT_EQ(state.currentFrame, PredictPosRotScale{}.currentFrame);
  EXPECT_EQ(state.posB, Vector3::zero());
  ExpectCodes(codes, {1, 2, 3, 4, 5, 6, 7});
}

// Mode 0 stops the rate and mode 1 lets it run on, for rotation and scale separately. Neither
// reads bytes or changes codes, and the wide bit makes no difference.
TEST_F(ObjectEntryDecoderTest, ModesWithoutDataSetTheRates) {
  struct Case {
    int r, s;
    float ooSlerpTime, scaleVel;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 1, 2, 3}, {0, 1, 0, 3}, {1, 0, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r * 10 + c.s);
    for (const int wide : {0, 1}) {
      const Bytes bytes{Flag(0, c.r, c.s, wide)};
      const Result r = Decode(Enc(W12 | Q8 | kDelta), kId, bytes, {Tracked(), {5, 6, 7, 8, 9, 10, 11}});
      ExpectAllConsumed(r, 1);
      EXPECT_EQ(r.state.ooSlerpTime, c.ooSlerpTime);
      EXPECT_EQ(r.state.scaleVel, c.scaleVel);
      ExpectCodes(r.codes, {5, 6, 7, 8, 9, 10, 11});
    }
  }
}

// Position, rotation and, if the object may scale, scale are read as whole codes, the same layouts
// as the full modes use. With a fixed scale at 10 bits, the shared byte E6 still carries two top
// bits for a scale, which are ignored.
TEST_F(ObjectEntryDecoderTest, WithoutFlagByteEverythingTravelsInFull) {
  struct Case {
    int q;
    bool allowScale;
    Bytes bytes;
    LastReceived codes;
  };
  const Bytes position{0x34, 0x12, 0xAB, 0xCD};
  const Case cases[] = {
      {Q8, true, Bytes(position).Append({0x11, 0x22, 0x33, 0x44}), {0x234, 0xAB1, 0x5CD, 0x11, 0x22, 0x33, 0x44}},
      {Q8, false, Bytes(position).Append({0x11, 0x22, 0x33}), {0x234, 0xAB1, 0x5CD, 0x11, 0x22, 0x33, 9}},
      {Q10,
       true,
       Bytes(position).Append({0x11, 0x22, 0x33, 0xE6, 0x44}),
       {0x234, 0xAB1, 0x5CD, 0x211, 0x122, 0x233, 0x344}},
      {Q10, false, Bytes(position).Append({0x11, 0x22, 0x33, 0xE6}), {0x234, 0xAB1, 0x5CD, 0x211, 0x122, 0x233, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.q) + (c.allowScale ? " scalable" : " fixed scale"));
    const Result r = Decode(Enc(W12 | c.q), 0x5000 | kId, c.bytes, {Tracked(), {1, 2, 3, 4, 5, 6, 9}, c.allowScale});
    ExpectAllConsumed(r, c.bytes.data.size());
    ExpectCodes(r.codes, c.codes);
    EXPECT_EQ(r.state.lastRotFrame, kFrame);
    // Without a scale in the entry the old scale frame and code remain, but the rate goes to zero.
    EXPECT_EQ(r.state.lastScaleFrame, c.allowScale ? kFrame : kFrame - 1);
    if (!c.allowScale) {
      EXPECT_EQ(r.state.scaleVel, 0.0f);
    }
  }
}

// An avatar's position is always three floats, taken as they are, without origin or projection.
// Rotation and scale are floats at 32-bit rotations and 16-bit codes at any other width. Stored
// codes are not used or changed.
TEST_F(ObjectEntryDecoderTest, AvatarEntryHasAFixedFullPrecisionLayout) {
  struct Case {
    std::string name;
    int bitpack;
    bool allowScale;
    Quaternion rotation;
    float scale;
  };
  const Case cases[] = {
      {"12-bit positions, flag byte ignored", W12 | Q8 | kDelta, false, {1, 0, 0, 0}, 0},
      {"16 bits, no flag byte, scalable", W16 | Q16, true, {1, 0, 0, 0}, 1},
      {"32 bits, scalable", W32 | Q32 | kDelta, true, {0.6f, 0, 0, 0.8f}, 2.5f},
      {"14-bit positions, 32-bit rotation", W14 | Q32 | kDelta, false, {0.6f, 0, 0, 0.8f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PacketEncoding e = Enc(c.bitpack, Spherical);
    Bytes bytes;
    // The flag byte is present whenever the packet uses them, but its content is ignored. This one
    // announces a position delta and no rotation, and both still arrive in full.
    if (e.CompressDelta()) bytes.data.push_back(Flag(1, 0, 0));
    bytes.F32(1.5f).F32(-2).F32(300);
    if (e.RotationBits() == 32) {
      bytes.F32(0.6f).F32(0).F32(0);
      if (c.allowScale) bytes.F32(2.5f);
    } else {
      bytes.U16(65534).U16(32767).U16(32767);
      if (c.allowScale) bytes.U16(4096);
    }
    const LastReceived codes{1, 2, 3, 4, 5, 6, 7};
    const Result r = Decode(e, 0xF000 | kId, bytes, {{}, codes, c.allowScale, true});
    ExpectAllConsumed(r, bytes.data.size());
    EXPECT_EQ(r.state.posB, Vector3(1.5f, -2, 300));
    ExpectNear(r.state.rotB, c.rotation, 1e-6f);
    EXPECT_EQ(r.state.lastScale, c.scale);
    EXPECT_EQ(r.state.lastScaleFrame, c.allowScale ? kFrame : 0);
    ExpectCodes(r.codes, codes);
  }
}

// A short entry is reported through the reader's failure flag, not by an exception, and Read must
// then apply no part of it, including parts that arrived whole.
TEST_F(ObjectEntryDecoderTest, TruncatedEntryLeavesTheObjectAndItsCodes) {
  // Reads past the end yield zeros: applied, they would place the object at the far corner of the range
  // and the next deltas would build on codes the server never sent.
  struct Case {
    std::string name;
    int bitpack;
    // The cuts fall at different depths. In the scale case one position byte, two form bytes and
    // six rotation bytes are complete, and only one of the two scale bytes is there.
    Bytes bytes;
    bool isAvatar;
  };
  const Case cases[] = {
      {"full position cut after x", W16 | Q16 | kDelta, {Flag(6, 3, 2, 1), 0x34, 0x12}, false},
      {"position whole, rotation codes cut", W12 | Q12 | kDelta, {Flag(1, 3, 0, 1), 0x11, 0x22, 0x33}, false},
      {"rotation whole, scale cut", W12 | Q16 | kDelta, {Flag(1, 2, 2), 0x11, 0x22, 0x33, 1, 0, 2, 0, 3, 0, 4}, false},
      {"yaw-only code cut", W12 | Q12 | kDelta, {Flag(0, 3, 3), 0x40}, false},
      {"float position cut", W32 | Q32, Bytes{}.F32(1).F32(2), false},
      {"no flag byte", W12 | Q8 | kDelta, {}, false},
      {"avatar cut in its rotation", W12 | Q16 | kDelta, Bytes{Flag(4, 3, 0)}.F32(1).F32(2).F32(3).U16(5), true},
  };
  PredictPosRotScale before = Tracked();
  // Set so that the test can see the flag survive, as a complete entry would use it up.
  before.replaced = true;
  const LastReceived codes{5, 6, 7, 8, 9, 10, 11};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = Decode(Enc(c.bitpack), 0x5000 | kId, c.bytes, {before, codes, true, c.isAvatar});
    EXPECT_TRUE(r.failed);
    ExpectCodes(r.codes, codes);
    EXPECT_EQ(r.state.currentFrame, before.currentFrame);
    EXPECT_TRUE(r.state.replaced);  // still waiting for the entry that makes the object jump
    EXPECT_EQ(r.state.posB, before.posB);
    EXPECT_EQ(r.state.vel, before.vel);
    EXPECT_TRUE(r.state.rotB.Equals(before.rotB));
    EXPECT_EQ(r.state.ooSlerpTime, before.ooSlerpTime);
    EXPECT_EQ(r.state.lastScale, before.lastScale);
    EXPECT_EQ(r.state.scaleVel, before.scaleVel);
  }
}

}  // namespace
