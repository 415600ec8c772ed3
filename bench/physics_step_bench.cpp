// One physics step with 64 falling ragdolls of 11 bones each (the demo world's player, made as the client
// makes it) on the demo world's floor. Every second of falling the characters stand up and die again, out
// of the timing, so every step measured is one of falling bodies.
// Target: median at most 1 ms per step. Run a release build for real figures.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "GameTypes.h"
#include "events/RagDoll.h"
#include "platform/components/CharacterController.h"
#include "platform/components/ComponentTypes.h"
#include "platform/components/Rigidbody.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/LogCapture.h"

namespace {

constexpr int kRagdolls = 64;
// Ragdolls per row, and the distance between them: apart, so each falls on the floor, not on another.
constexpr int kRow = 8;
constexpr float kSpacing = 4;
// Steps of falling before the characters stand up and die again.
constexpr int kStepsPerFall = 50;

void BM_PhysicsStepWithFallingRagdolls(benchmark::State& state) {
  engine::LogCapture quiet;
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  engine::RegisterComponentTypes();
  RegisterGameTypes();
  engine::Resources::SetRoot(VANTREL_RESOURCES);
  engine::SceneManager::LoadScene("DemoWorld", engine::LoadSceneMode::Additive);
  engine::SceneManager::LoadScene("DemoWorldProps", engine::LoadSceneMode::Additive);
  engine.Tick();

  const engine::GameObject* player = engine::Resources::LoadTemplate("Player");
  std::vector<VantrelSync::RagDoll*> ragdolls;
  for (int i = 0; i < kRagdolls; ++i) {
    engine::GameObject* character = engine::Instantiate(player);
    // The client keeps neither the character's controller nor its own body.
    engine::Object::DestroyImmediate(character->GetComponent<engine::CharacterController>());
    engine::Object::DestroyImmediate(character->GetComponent<engine::Rigidbody>());
    const auto column = static_cast<float>(i % kRow), row = static_cast<float>(i / kRow);
    character->transform()->SetPosition({(column - kRow / 2) * kSpacing, 0.5f, -45 + row * kSpacing});
    // The world's template list keeps its templates switched off; the state packets switch clones on.
    character->SetActive(true);
    ragdolls.push_back(character->GetComponent<VantrelSync::RagDoll>());
  }
  engine.Tick();  // the ragdolls start animated
  engine::PhysicsWorld& physics = engine.physics();

  std::vector<double> steps;
  int step = 0;
  for (auto _ : state) {
    if (step++ % kStepsPerFall == 0) {
      for (VantrelSync::RagDoll* ragdoll : ragdolls) {
        ragdoll->Resurrect();
        ragdoll->Die();
      }
    }
    const auto start = std::chrono::steady_clock::now();
    physics.Step();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    steps.push_back(seconds);
  }
  std::sort(steps.begin(), steps.end());
  state.counters["median_ms"] = steps[steps.size() / 2] * 1e3;
  state.counters["p90_ms"] = steps[steps.size() * 9 / 10] * 1e3;
  state.counters["bodies"] = static_cast<double>(physics.bodyCount());
  state.counters["joints"] = static_cast<double>(physics.constraintCount());
}

}  // namespace

BENCHMARK(BM_PhysicsStepWithFallingRagdolls)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2);
BENCHMARK_MAIN();
