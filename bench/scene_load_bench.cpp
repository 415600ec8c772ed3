// Loading a 5,000-object scene from JSON: read, parse, build through reflection, join the world, notify.
// Target: at most 100 ms.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/content/Resources.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/services/LogCapture.h"

namespace {

// Roots with one child each: poses, tags, and components whose fields go through reflection.
std::string SceneText(int objects) {
  std::string text = R"({"objects": [)";
  // Each pass writes a root and its one child, so half as many passes as objects: 5000 gives 2500
  // roots. An odd count would load one object fewer than asked.
  for (int i = 0; i < objects / 2; ++i) {
    if (i > 0) text += ',';
    const std::string n = std::to_string(i);
    text +=
        R"({"name": "Crate )" + n + R"(", "tag": "Prop", "static": true, "position": [)" + n +
        R"(, 0.5, -3.25], "rotation": [0, 90, 0], "scale": [1, 2, 1], )"
        R"("components": [{"type": "BoxCollider", "properties": {"size": [1, 2, 1], "isTrigger": false}}, )"
        R"({"type": "MeshFilter", "properties": {"sharedMesh": {"boundsSize": [1, 1, 1]}}}, {"type": "MeshRenderer"}], )"
        R"("children": [{"name": "Lid", "position": [0, 1, 0], "rotation": [0, 0, 0, 1], "layer": 4}]})";
  }
  return text + "]}";
}

class SceneFolder {
 public:
  explicit SceneFolder(int objects) {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string,
    // and root_ is taken from it only after the call succeeds.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directories(root_ / "scenes");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a load can read it.
    std::ofstream(root_ / "scenes" / "Big.json") << SceneText(objects);
    engine::Resources::SetRoot(root_);
  }
  ~SceneFolder() {
    // With an error code remove_all reports failure without throwing a filesystem error, which
    // must not escape a destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
};

void BM_Load5000ObjectScene(benchmark::State& state) {
  engine::LogCapture quiet;
  const auto count = static_cast<int>(state.range(0));
  // Declared before the engine, so it is destroyed after it and the scene file stays on disk for
  // the engine's whole life.
  SceneFolder folder(count);
  auto clock = std::make_unique<engine::ManualClock>();
  // Taken before the move below: ownership passes to the engine but the clock object stays where
  // it is, so the reference remains usable.
  engine::ManualClock& time = *clock;
  engine::Engine engine(std::move(clock));
  for (auto _ : state) {
    engine::SceneManager::LoadScene("Big", engine::LoadSceneMode::Additive);
    time.Advance(1.0 / 60);
    engine.Tick();  // the load completes here
    // The unload and its tick run with the timer stopped, so the figure covers only LoadScene and
    // the tick that finishes it.
    state.PauseTiming();
    engine::SceneManager::UnloadSceneAsync("Big");
    time.Advance(1.0 / 60);
    engine.Tick();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_Load5000ObjectScene)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
