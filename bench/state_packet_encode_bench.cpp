// Encoding one state packet of 255 moving objects for one client, as the dev server does every frame
// for every client: selection by distance, then each entry against the codes last sent to that client.
// Cases: a mixed delta-compressed stream (12-bit Origin positions, 8-bit smallest-three rotations, a few
// yaw-only props and the avatar) and spherical projection at 14 bits with PackX.
// Target: at most 20 us per packet, and no heap allocation per packet once warmed up (counted by the
// replaced global operator new below and printed as allocs/packet).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "AllocationCounter.h"
#include "replication/SceneState.h"
#include "server/StatePacketEncoder.h"

namespace {

using devserver::ClientEncodingState;
using devserver::ClientView;
using devserver::ObjectSnapshot;
using devserver::StatePacketEncoder;
using devserver::StatePacketFrame;

constexpr int kObjects = 300;  // more than a packet may carry, so the selection has work to do
constexpr int kFrames = 64;    // frames of motion the benchmark cycles through

// Objects around the camera, most walking slowly, some turning only about y, a few scaling.
std::vector<std::vector<ObjectSnapshot>> MakeFrames() {
  std::vector<std::vector<ObjectSnapshot>> frames(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    const auto t = static_cast<float>(f);
    for (int i = 0; i < kObjects; ++i) {
      const auto fi = static_cast<float>(i);
      ObjectSnapshot o;
      o.id = static_cast<int16_t>(i);
      const float speed = i % 10 == 0 ? 0.8f : 0.04f;
      o.position = engine::Vector3(static_cast<float>(i % 20) * 6 - 60 + speed * t, static_cast<float>(i % 3),
                                   static_cast<float>(i / 20) * 6 - 45 + 0.5f * speed * t);
      o.yawOnly = i % 4 == 0;
      o.rotation = o.yawOnly ? engine::Quaternion::AngleAxis(fi * 7 + 3 * t, engine::Vector3(0, 1, 0))
                             : engine::Quaternion::Euler(fi, fi * 3 + 2 * t, 0.5f * t);
      o.scalable = i % 5 == 0;
      o.scale = o.scalable ? 1 + 0.01f * t : 1;
      frames[static_cast<size_t>(f)].push_back(o);
    }
  }
  return frames;
}

void Run(benchmark::State& state, uint8_t bitpack, uint8_t encoding) {
  const std::vector<std::vector<ObjectSnapshot>> frames = MakeFrames();
  ClientView view;
  view.cameraPosition = engine::Vector3(0, 2, -10);
  view.cameraRotation = engine::Quaternion::Euler(10, 0, 0);
  view.bitpackFlags = bitpack;
  view.encodingFlags = encoding;
  view.allowedVisibleObjects = 255;
  view.avatarId = 5;
  StatePacketEncoder encoder;
  ClientEncodingState client;
  std::vector<uint8_t> buffer(StatePacketEncoder::MaxMessageBytes);
  StatePacketFrame frame;
  frame.playerCount = 1;
  // Warm up: the selector's buffers grow once, the client learns every code.
  for (int f = 0; f < kFrames; ++f) {
    frame.frame = f;
    encoder.Encode(frame, view, frames[static_cast<size_t>(f)], client, buffer);
  }
  size_t bytes = 0;
  size_t entries = 0;
  int64_t packets = 0;
  const int64_t before = bench_support::AllocationCount();
  for (auto _ : state) {
    frame.frame = static_cast<int32_t>(kFrames + packets);
    const auto r = encoder.Encode(frame, view, frames[static_cast<size_t>(packets % kFrames)], client, buffer);
    benchmark::DoNotOptimize(buffer.data());
    bytes += r.bytes;
    entries += r.entriesWritten;
    ++packets;
  }
  const auto n = static_cast<double>(packets);
  state.counters["allocs/packet"] = static_cast<double>(bench_support::AllocationCount() - before) / n;
  state.counters["bytes/packet"] = static_cast<double>(bytes) / n;
  state.counters["entries/packet"] = static_cast<double>(entries) / n;
}

void BM_EncodeMixedDelta(benchmark::State& state) {
  Run(state,
      SceneState::BitPack_Pos_12bit | SceneState::BitPack_RS_8bit | SceneState::BitPack_CompressDelta |
          SceneState::BitPack_SendVisibilityData,
      SceneState::Projection_Origin | SceneState::Quaternion_SendSmallest | SceneState::Quaternion_Y_Only);
}

void BM_EncodeSpherical14(benchmark::State& state) {
  Run(state, SceneState::BitPack_Pos_14bit | SceneState::BitPack_RS_10bit | SceneState::BitPack_CompressDelta,
      SceneState::Projection_Spherical | SceneState::Projection_Spherical_PackX | SceneState::Quaternion_SendSmallest |
          SceneState::Quaternion_Y_Only);
}

}  // namespace

BENCHMARK(BM_EncodeMixedDelta);
BENCHMARK(BM_EncodeSpherical14);
BENCHMARK_MAIN();
