// Writing one client state packet (lossy camera, input with triggers and touch, no events) into a
// plain writer, as every client frame does. Target: at most 500 ns per packet.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>

#include "events/EventWorldSize.h"
#include "platform/components/Camera.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/PacketWriter.h"
#include "replication/ClientState.h"

using namespace VantrelSync;

namespace {

// Sets up one ClientState, then serialises it again and again into the same 256-byte buffer. Only
// gameTime changes between passes, by a sixtieth of a second, and the setup above the loop is not
// timed.
void BM_WriteClientStatePacket(benchmark::State& state) {
  engine::LogCapture quiet;
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  engine::GameObject* cameraObject = engine::GameObject::Create("ClientCamera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetAspect(16.0f / 9.0f);
  cameraObject->transform()->SetPosition({12.5f, 3.0f, -40.0f});
  // Already of unit length: the squares add up to 0.01 + 0.49 + 0.01 + 0.49 = 1.
  cameraObject->transform()->SetRotation(engine::Quaternion(0.1f, 0.7f, -0.1f, 0.7f));
  // These bounds are static, not part of the client, and the camera position set above lies inside
  // them on all three axes.
  EventWorldSize::worldMin = {-512, -64, -512};
  EventWorldSize::worldMax = {512, 64, 512};

  ClientState client;
  client.SetClientCamera(cameraObject);
  client.clientCamLastFOV = camera->fieldOfView();
  client.clientCamLastAspect = camera->aspect();
  client.clientRoundTripTime = 0.08f;
  client.inputState.movement = {0.3f, -0.8f};
  client.inputState.triggerLeft = 0.4f;
  client.inputState.touchNow = {0.25f, 0.6f};
  client.inputState.buttonDown[12] = 1.0f;
  client.inputState.buttonDown[14] = 1.0f;

  std::array<uint8_t, 256> buffer{};
  size_t bytes = 0;
  for (auto _ : state) {
    client.gameTime += 1.0 / 60;
    // A new writer for each pass, so that Length() gives the size of one packet and not a running
    // total.
    PacketWriter writer(buffer);
    client.WriteState(writer, false);
    bytes = writer.Length();
    // Exposes the buffer's address; the clobber after it then makes the compiler treat the written
    // bytes as observed, so it cannot discard the writes.
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_WriteClientStatePacket);
BENCHMARK_MAIN();
