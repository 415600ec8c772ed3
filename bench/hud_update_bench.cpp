// The heads-up display's update per frame while connected, with the statistics panel and the developer
// timing line shown: the fade overlay (faded in), the warning indicators (none shown), the progress line
// (hidden), the six statistics labels and the timing line, the player count, the chat scrolling and the
// shortcuts, on a manual clock at 60 frames per second. The chat starts full and empties during the
// warm-up, as an idle chat does. Every label keeps its value, so a settled frame rewrites no text.
// Target: median at most 20 us per update, and no heap allocation once settled (counted by the replaced
// global operator new and printed per frame). Run a release build for real figures.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "connection/ServerConfig.h"
#include "diagnostics/ClientStats.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/services/Debug.h"
#include "platform/services/Screen.h"
#include "platform/ui/EventSystem.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/HUDObjects.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Long enough for a full chat to scroll away (eight lines, ten seconds each).
constexpr int kWarmUpFrames = 100 * 60;
constexpr int kSampleFrames = 20000;
constexpr int kServerFrameRate = 60;

// Times the HUD's own update, as the engine calls it.
class TimedHUD final : public HUDUI {
 public:
  bool sampling = false;
  std::vector<double> seconds;
  int64_t allocations = 0;

 protected:
  void Update() override {
    if (!sampling) {
      HUDUI::Update();
      return;
    }
    const int64_t allocationsBefore = bench_support::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    HUDUI::Update();
    const auto end = std::chrono::steady_clock::now();
    allocations += bench_support::AllocationCount() - allocationsBefore;
    seconds.push_back(std::chrono::duration<double>(end - start).count());
  }
};

// A connected client in the middle of a game: handshake done, clock synchronised, a steady feed.
void Connect(ClientBehaviour& client) {
  client.clientState = std::make_unique<ClientState>();
  client.clientState->handshakeStage = HandshakeStage::Completed;
  client.sceneState = std::make_unique<SceneStateClient>(kServerFrameRate, client.clientState.get(), nullptr);
  client.connectingStage = ConnectingStage::Connected;
  client.AllocateStats(kServerFrameRate);
  client.latencyTimesCircular.assign(ClientStats::CircularLength, 42);
  client.latency = 42;
  SceneStateClient& scene = *client.sceneState;
  scene.framesReceived = 1000;
  scene.receivedBytesLength = 900;
  scene.objectsInView = 120;
  scene.timeBetweenPackets = static_cast<float>(1.0 / kServerFrameRate);
  SceneState::playerCount = 37;
  SceneState::movingObjectsCount = 1000;
  ClientStats::firstSyncAcquired = true;
  ClientStats::timeNetReceive = 0.0004f;
  ClientStats::timeNetSend = 0.0001f;
  ClientStats::timeClientUpdate = 0.0006f;
  ClientStats::timeGameObjectsUpdate = 0.0012f;
  ClientStats::timeRendering = 0.004f;
  ClientStats::timeFrame = static_cast<float>(kFrame);
}

}  // namespace

int main() {
  engine::Debug::SetMinimumLevel(engine::LogLevel::Error);
  auto clockOwner = std::make_unique<engine::ManualClock>();
  engine::ManualClock& clock = *clockOwner;
  engine::Engine engine(std::move(clockOwner));
  engine::Screen::SetResolution(test_support::kHUDWidth, test_support::kHUDHeight);
  engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  ServerConfig::loaded = true;
  ServerConfig::configData.serverFrameRate = kServerFrameRate;
  SceneState::isServer = false;
  SceneState::loadedScene = true;

  engine::GameObject* clientObject = engine::GameObject::Create("Client");
  clientObject->SetActive(false);  // the connection's state is set here, not made by a start-up
  auto* client = clientObject->AddComponent<ClientBehaviour>();
  Connect(*client);

  TimedHUD* hud = test_support::BuildHUD<TimedHUD>(client);
  hud->demoStatsEnabled = true;
  hud->demoStats->SetActive(true);
  hud->textDebug->gameObject()->SetActive(true);
  const auto frame = [&] {
    clock.Advance(kFrame);
    client->sceneState->timeLastServerStateReceived = static_cast<float>(engine::Time::realtimeSinceStartup());
    engine.Tick();
  };
  frame();  // the HUD starts, and empties the chat as after a scene load
  for (int i = 0; i < HUDUI::MaxChatLines; ++i) HUDUI::AddChatMessage("Player " + std::to_string(i) + ": hello");

  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  hud->sampling = true;
  for (int i = 0; i < kSampleFrames; ++i) frame();

  std::vector<double> samples = hud->seconds;
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) {
    return samples[static_cast<size_t>(q * static_cast<double>(samples.size() - 1))] * 1e6;
  };
  std::printf("hud_update_bench: %zu frames sampled after %d s of warm-up; fade %s, chat lines %zu\n", samples.size(),
              kWarmUpFrames / 60, HUDUI::timeFade == HUDUI::FadeDuration ? "clear" : "covering",
              HUDUI::chatMessages.size());
  std::printf("  update  median %.2f us  p90 %.2f us  max %.2f us   (target: median at most 20 us)\n", at(0.5), at(0.9),
              samples.back() * 1e6);
  std::printf("  allocations %.3f per frame (%lld in all)   (target: 0)\n",
              static_cast<double>(hud->allocations) / static_cast<double>(samples.size()),
              static_cast<long long>(hud->allocations));
  return 0;
}
