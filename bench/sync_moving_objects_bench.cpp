// Placing every moving object once per client frame: 4,095 registered, scalable objects, each with fresh
// entries that move, turn and grow, so every object is interpolated in position, rotation and scale.
// Target: at most 0.5 ms per pass.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "platform/components/Camera.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/services/LogCapture.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"

namespace {

constexpr int kServerRate = 25;
constexpr int kFrame = 1000;
// Objects per row of the grid they stand on.
constexpr int kRow = 64;

void BM_SyncMovingObjects(benchmark::State& state) {
  // Registration logs a line per object; keep the figures readable.
  engine::LogCapture quiet;
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  HUDUI::ResetStatics();
  SpawnRoot::ResetStatics();
  SceneState::ResetStatics();
  SceneStateClient::ResetStatics();
  ClientCore::ResetStatics();
  ClientStats::ResetStatics();

  engine::GameObject* cameraObject = engine::GameObject::Create("ClientCamera");
  cameraObject->AddComponent<engine::Camera>()->SetAspect(16.0f / 9.0f);
  ClientState cs;
  SceneStateClient receiver(kServerRate, &cs, cameraObject);
  receiver.frameCount = kFrame;

  for (int i = 0; i < SceneState::maxMovingObjects; ++i) {
    engine::GameObject* obj = engine::GameObject::Create("Mover" + std::to_string(i));
    const int16_t id = SceneState::RegisterMovingObject(obj);
    PredictPosRotScale& st = SceneStateClient::visibleObjectsState[static_cast<size_t>(id)];
    const auto x = static_cast<float>(i % kRow) - kRow / 2;
    const auto z = static_cast<float>(i / kRow) * 2.0f;
    const engine::Quaternion turn = engine::Quaternion::AngleAxis(static_cast<float>(i % 360), engine::Vector3::up());
    for (int k = 0; k < 2; ++k) {
      st.NewFrame(kFrame - 1 + k);
      st.NewPos(x + 0.1f * static_cast<float>(k), 0, z);
      const engine::Quaternion q =
          turn * engine::Quaternion::AngleAxis(5.0f * static_cast<float>(k), engine::Vector3::up());
      st.NewRot(q.x, q.y, q.z, PredictPosRotScale::kRebuildW, q.w < 0);
      st.NewScale(1.0f + 0.01f * static_cast<float>(k));
    }
  }

  const float dt = -0.75f / kServerRate;
  for (auto _ : state) {
    receiver.SyncMovingObjects(cs, dt);
    benchmark::ClobberMemory();
  }
  state.counters["objects"] = static_cast<double>(SceneState::movingObjectsCount);
  state.SetItemsProcessed(state.iterations() * SceneState::movingObjectsCount);
  receiver.OnDestroy();
}

}  // namespace

BENCHMARK(BM_SyncMovingObjects)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
