// Frame overhead of the engine loop with 10,000 active objects, each with one updating component.
// Target: median at most 1 ms per frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/services/LogCapture.h"

namespace {

// The least an updating component can do without the compiler removing it.
class Spinner : public engine::MonoBehaviour {
 public:
  float angle = 0;

 protected:
  void Update() override { angle += 1.0f; }
};

void BM_FrameWith10000UpdatingObjects(benchmark::State& state) {
  engine::LogCapture quiet;
  auto clock = std::make_unique<engine::ManualClock>();
  engine::ManualClock& time = *clock;
  engine::Engine engine(std::move(clock));
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i)
    engine::GameObject::Create("Object " + std::to_string(i))->AddComponent(std::make_unique<Spinner>());
  time.Advance(1.0 / 60);
  engine.Tick();  // Start for everyone
  for (auto _ : state) {
    time.Advance(1.0 / 60);
    engine.Tick();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_FrameWith10000UpdatingObjects)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace

BENCHMARK_MAIN();
