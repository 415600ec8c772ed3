// Decoding one state packet of 255 delta-compressed moving objects, as every server frame does: a
// realistic mix of position deltas of one to three bytes with a few full positions, rotations and scales
// as small deltas or whole codes at 8 bits, quaternions sent smallest-three, the player's own avatar in
// full precision. Origin projection at 12-bit positions, and spherical projection at 14 bits.
// Target: at most 15 us per packet, and no heap allocation per packet (counted by the replaced global
// operator new below and printed as allocs/packet).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "AllocationCounter.h"
#include "GameTypes.h"
#include "platform/components/Camera.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/PacketReader.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/ReceiverStatics.h"

namespace {

// The two flag bytes.
constexpr uint8_t kPos12 = 0;
constexpr uint8_t kPos14 = 1;
constexpr uint8_t kRS8 = 0;
constexpr uint8_t kCompressDelta = 32;
constexpr uint8_t kProjectionOrigin = 0;
constexpr uint8_t kProjectionSpherical = 3;
constexpr uint8_t kSendSmallest = 8;
constexpr uint8_t kSphericalPackX = 16;

constexpr int kObjects = 255;
constexpr int16_t kAvatarID = 7;
constexpr int kServerFrameRate = 30;
// Offset of the frame number: after the stage byte and the echoed packet number.
constexpr size_t kFrameOffset = 3;

// One entry of the mix: position mode (0 stands for the full mode of the precision), rotation mode,
// scale mode, wide bit.
struct EntryShape {
  int m;
  int R;
  int S;
  bool B;
};
// Rotation forms 0 to 2 with both scale layouts, one full position in eight.
constexpr EntryShape kMix[] = {
    {1, 0, 0, false},  // position only
    {2, 2, 0, false},  // form 0, rotation deltas
    {3, 2, 2, true},   // form 1
    {1, 3, 0, false},  // form 2, rotation bytes
    {2, 1, 2, false},  // form 0 with a scale delta, the rotation keeps turning
    {3, 2, 0, true},   // form 1, rotation only
    {0, 3, 0, false},  // full position, form 2
    {2, 0, 3, false},  // form 2, scale byte
};

class PacketBytes {
 public:
  void U8(int v) { bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(int v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void I32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    U16(static_cast<int>(u & 0xFFFF));
    U16(static_cast<int>(u >> 16));
  }
  void F32(float v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    I32(static_cast<int32_t>(u));
  }

  std::vector<uint8_t> bytes;
};

struct Layout {
  int W;
  bool spherical;
};

// A small delta in [-2, 2] that depends on the object and the field; `sign` flips it, so that the two
// alternating packets bring every code back where it started.
int Delta(int id, int field, int sign) { return sign * ((id * 7 + field * 3) % 5 - 2); }

// Position codes of a full entry: spread over the range, identical every time for one object.
int FullCode(int id, int field, int bits) { return (id * 2654435 + field * 40503) & ((1 << bits) - 1); }

// Writes the position part; returns the id word's high nibble.
int WritePosition(PacketBytes& p, const Layout& layout, int id, int m, int sign) {
  switch (m) {
    case 1: {
      const int dx = Delta(id, 0, sign), dy = Delta(id, 1, sign), dz = Delta(id, 2, sign);
      p.U8((dx & 0xF) | (dy & 0xF) << 4);
      return dz & 0xF;
    }
    case 2: {
      const int dx = 9 * Delta(id, 0, sign), dy = 9 * Delta(id, 1, sign), dz = 5 * Delta(id, 2, sign);
      p.U8((dx & 0x7F) | (dy & 1) << 7);
      p.U8(((dy >> 1) & 0x3F) | ((dz >> 4) & 3) << 6);
      return dz & 0xF;
    }
    case 3: {
      const int dx = 60 * Delta(id, 0, sign), dy = 60 * Delta(id, 1, sign), dz = 120 * Delta(id, 2, sign);
      p.U8(dx & 0xFF);
      p.U8(dy & 0xFF);
      p.U8(dz & 0xFF);
      return ((dz >> 8) & 3) | ((dx >> 8) & 1) << 2 | ((dy >> 8) & 1) << 3;
    }
    default: {
      // Full codes; at 14 bits in spherical projection with PackX the x code has 14 bits, y and z 15.
      const int x = FullCode(id, 0, layout.W == 14 ? 14 : 12);
      const int y = FullCode(id, 1, layout.W == 14 ? 15 : 12);
      const int z = FullCode(id, 2, layout.W == 14 ? 15 : 12);
      p.U8(x & 0xFF);
      p.U8(((x >> 8) & 0xF) | (y & 0xF) << 4);
      p.U8((y >> 4) & 0xFF);
      p.U8(z & 0xFF);
      if (layout.W == 14) p.U8(((x >> 12) & 3) | ((y >> 12) & 7) << 2 | ((z >> 12) & 7) << 5);
      return (z >> 8) & 0xF;
    }
  }
}

// The rotation and scale part at 8 bits, forms 0 to 3.
void WriteRotationScale(PacketBytes& p, int id, const EntryShape& e, int sign) {
  if (e.R < 2 && e.S < 2) return;
  const int form = (e.R == 3 || e.S == 3) ? 2 + (e.B ? 1 : 0) : (e.B ? 1 : 0);
  const int drx = Delta(id, 3, sign), dry = Delta(id, 4, sign), drz = Delta(id, 5, sign), ds = Delta(id, 6, sign);
  switch (form) {
    case 0:
      if (e.S < 2) {
        // The middle field stays 0: its sign rule is the server's to settle.
        p.U8(drx & 0x1F);
        p.U8(drz & 0x1F);
      } else {
        p.U8((drx & 0xF) | (dry & 0xF) << 4);
        p.U8((drz & 0xF) | (ds & 0xF) << 4);
      }
      break;
    case 1:
      p.U8((drx & 0xF) | (dry & 0xF) << 4);
      p.U8((drz & 0xF) | (ds & 0xF) << 4);
      p.U8(((drx >> 4) & 3) | ((dry >> 4) & 3) << 2 | ((drz >> 4) & 3) << 4 | ((ds >> 4) & 3) << 6);
      break;
    case 2:
      if (e.R >= 2) {
        p.U8(drx & 0xFF);
        p.U8(dry & 0xFF);
        p.U8(drz & 0xFF);
      }
      if (e.S >= 2) p.U8(ds & 0xFF);
      break;
    default:
      // Whole codes: the smallest three components with the omitted one's slot in the top bits.
      if (e.R >= 2) {
        p.U8(FullCode(id, 3, 8));
        p.U8(FullCode(id, 4, 8));
        p.U8(FullCode(id, 5, 8));
      }
      if (e.S >= 2) p.U8(16);
      break;
  }
}

void WriteAvatar(PacketBytes& p) {
  p.U16(kAvatarID);
  p.U8(0x1F);  // read and ignored
  p.F32(12.5f);
  p.F32(1.0f);
  p.F32(-30.25f);
  p.U16(32767);
  p.U16(40000);
  p.U16(32767);
}

// One state packet after the handshake: no events, no replaced ids, every object in view. `sign` 0 sends
// every object in full (the key frame that the deltas then refer to).
std::vector<uint8_t> BuildPacket(const Layout& layout, int sign) {
  PacketBytes p;
  p.U8(6);
  p.U16(1);   // echoed client packet
  p.I32(0);   // frame, set per packet
  p.U16(12);  // players
  p.U8(255);  // no events
  p.U8(0);    // no replaced ids
  p.U8(kObjects);
  const uint8_t position = layout.W == 14 ? kPos14 : kPos12;
  p.U8(position | kRS8 | kCompressDelta);
  p.U8(layout.spherical ? (kProjectionSpherical | kSendSmallest | kSphericalPackX)
                        : (kProjectionOrigin | kSendSmallest));
  p.U16(100);  // origin x
  p.U16(0);
  p.U16(65536 - 40);
  const int full = layout.W == 14 ? 5 : 4;
  for (int id = 0; id < kObjects; ++id) {
    if (id == kAvatarID) {
      WriteAvatar(p);
      continue;
    }
    EntryShape e = sign == 0 ? EntryShape{0, 3, 2, true} : kMix[id % 8];
    // In spherical projection some full positions carry one or two extra yaw bits.
    const int m = e.m != 0 ? e.m : full + (layout.spherical ? id % 3 : 0);
    PacketBytes body;
    const int hb = WritePosition(body, layout, id, e.m, sign);
    WriteRotationScale(body, id, e, sign);
    p.U16(id | hb << 12);
    p.U8(m | e.R << 3 | e.S << 5 | (e.B ? 0x80 : 0));
    p.bytes.insert(p.bytes.end(), body.bytes.begin(), body.bytes.end());
  }
  p.U16(0xFFFF);
  p.U8('E');
  p.U8('N');
  p.U8('D');
  return p.bytes;
}

void SetFrame(std::vector<uint8_t>& packet, int32_t frame) {
  const auto u = static_cast<uint32_t>(frame);
  for (size_t i = 0; i < 4; ++i) packet[kFrameOffset + i] = static_cast<uint8_t>(u >> (8 * i));
}

void ResetGameStatics() {
  engine::Time::ResetStatics();
  test_support::ResetReceiverStatics();
}

void DecodeStatePacket(benchmark::State& state, const Layout& layout) {
  engine::LogCapture quiet;
  ResetGameStatics();
  RegisterGameTypes();
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  engine::GameObject* cameraObject = engine::GameObject::Create("ClientCamera");
  cameraObject->AddComponent<engine::Camera>();

  ClientState client;
  client.SetClientCamera(cameraObject);
  SceneStateClient receiver(kServerFrameRate, &client, cameraObject);
  client.handshakeStage = HandshakeStage::Completed;
  client.objAvatar = engine::GameObject::Create("Avatar");
  client.avatarID = kAvatarID;
  SceneState::movingObjectsCount = kObjects;
  // One object in four may be scaled.
  for (size_t i = 0; i < kObjects; ++i) SceneState::movingObjects[i].allowScale = i % 4 == 0 && i != kAvatarID;

  std::vector<uint8_t> keyFrame = BuildPacket(layout, 0);
  std::vector<uint8_t> packets[2] = {BuildPacket(layout, 1), BuildPacket(layout, -1)};
  int32_t frame = 1;
  SetFrame(keyFrame, frame);
  // Without the verbose first packet, any line logged is a report about these packets.
  SceneStateClient::logFirstFrame = false;
  PacketReader keyReader(keyFrame);
  receiver.OnClientReceiveState(keyReader, true);

  const int64_t allocationsBefore = bench_support::AllocationCount();
  for (auto _ : state) {
    std::vector<uint8_t>& packet = packets[frame & 1];
    SetFrame(packet, ++frame);
    PacketReader reader(packet);
    benchmark::DoNotOptimize(receiver.OnClientReceiveState(reader, true));
    benchmark::ClobberMemory();
  }
  const int64_t allocations = bench_support::AllocationCount() - allocationsBefore;

  const auto iterations = static_cast<double>(state.iterations());
  state.counters["allocs/packet"] = static_cast<double>(allocations) / iterations;
  state.counters["bytes/packet"] = static_cast<double>(packets[0].size());
  state.counters["report lines"] = static_cast<double>(quiet.lines().size());
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(packets[0].size()));
  receiver.OnDestroy();
}

void BM_StatePacketOrigin12(benchmark::State& state) { DecodeStatePacket(state, Layout{12, false}); }
void BM_StatePacketSpherical14(benchmark::State& state) { DecodeStatePacket(state, Layout{14, true}); }

}  // namespace

BENCHMARK(BM_StatePacketOrigin12);
BENCHMARK(BM_StatePacketSpherical14);
BENCHMARK_MAIN();
