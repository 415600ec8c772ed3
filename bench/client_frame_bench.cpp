// Client CPU per frame while connected to a 1,000-object world at 60 frames per second: the dev server
// runs as a child process (926 generated objects on top of the demo world's 74 moving ones, 60 state
// packets a second), this process runs the "Client" scene as a player under automatic play, paced at 60
// frames per second on the real clock. After the handshake and a warm-up it samples every frame:
//   core    the client core's update: network pump with the receive handler, input, state update and
//           send (the timings the core records itself);
//   frame   the whole engine frame without drawing (the core, the camera rigs and brains, every other
//           component).
// Target: core median at most 1 ms. Run a release build for real figures.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "GameTypes.h"
#include "connection/ClientCore.h"
#include "connection/ServerConfig.h"
#include "diagnostics/ClientStats.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/services/Application.h"
#include "platform/services/Debug.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "server/DevServerProcess.h"
#include "support/TempDir.h"

namespace {

// 74 moving objects in the demo world plus these make the 1,000.
constexpr int kExtraObjects = 926;
constexpr int kFrameRate = 60;
// Long enough for the handshake and for the automatic player to start walking.
constexpr double kWarmUpSeconds = 4;
constexpr double kSampleSeconds = 15;
constexpr double kGiveUpSeconds = 60;

struct Figures {
  double median = 0, p90 = 0, max = 0;
};

Figures Summarise(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) { return samples[static_cast<size_t>(q * static_cast<double>(samples.size() - 1))]; };
  return {at(0.5), at(0.9), samples.back()};
}

}  // namespace

int main() {
  engine::Debug::SetMinimumLevel(engine::LogLevel::Error);
  test_support::TempDir folder;
  test_support::DevServerProcess server;
  const std::vector<std::string> args{"--port",          "0",
                                      "--hub-port",      "0",
                                      "--data-dir",      (folder / "server").string(),
                                      "--extra-objects", std::to_string(kExtraObjects),
                                      "--fps",           std::to_string(kFrameRate),
                                      "--no-console"};
  if (!server.Start(VANTREL_DEVSERVER_PATH, args, folder / "stderr.txt")) {
    std::fprintf(stderr, "vantrel-devserver did not start:\n%s\n", server.StderrTail().c_str());
    return 1;
  }

  engine::Engine engine;
  engine::Resources::SetRoot(VANTREL_RESOURCES);
  // The scene's analytics service writes into the data folder.
  engine::Application::SetPersistentDataPath(folder / "client");
  RegisterGameTypes();
  SceneState::isServer = false;
  ServerConfig::EnsureLoaded();
  ServerConfig::configData.serverRegion = "direct";
  ServerConfig::configData.serverIP = "127.0.0.1";
  ServerConfig::configData.serverPort = server.port;
  ServerConfig::configData.serverFrameRate = kFrameRate;
  ServerConfig::configData.encryptUDP = false;
  ClientState::globalClientJoinAs = ClientState::JoinFlag_RequestPlayer;
  ClientCore::autoPlay = true;
  engine::SceneManager::LoadScene("Client");

  const auto period = std::chrono::duration<double>(1.0 / kFrameRate);
  const auto start = std::chrono::steady_clock::now();
  auto next = start;
  std::vector<double> core, frame;
  double connectedAt = -1;
  int objectsInView = 0;
  for (;;) {
    const auto tickStart = std::chrono::steady_clock::now();
    engine.Tick();
    const double tick = std::chrono::duration<double>(std::chrono::steady_clock::now() - tickStart).count();
    const double now = std::chrono::duration<double>(tickStart - start).count();

    ClientCore* client = engine::FindObjectOfType<ClientCore>();
    const bool playing = client && client->clientState && client->clientState->doneHandshake();
    if (playing && connectedAt < 0) connectedAt = now;
    if (connectedAt >= 0 && now - connectedAt > kWarmUpSeconds) {
      core.push_back(ClientStats::timeNetReceive + ClientStats::timeClientUpdate + ClientStats::timeNetSend);
      frame.push_back(tick);
      if (client && client->sceneState) objectsInView = client->sceneState->objectsInView;
      if (now - connectedAt > kWarmUpSeconds + kSampleSeconds) break;
    }
    if (connectedAt < 0 && now > kGiveUpSeconds) {
      std::fprintf(stderr, "the handshake did not complete within %.0f s\n", kGiveUpSeconds);
      return 1;
    }
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    std::this_thread::sleep_until(next);
  }

  const Figures c = Summarise(core), f = Summarise(frame);
  std::printf("client_frame_bench: %d moving objects, %d in view, %zu frames sampled at %d fps\n",
              SceneState::movingObjectsCount, objectsInView, core.size(), kFrameRate);
  std::printf("  core   median %.3f ms  p90 %.3f ms  max %.3f ms   (target: median at most 1 ms)\n", c.median * 1e3,
              c.p90 * 1e3, c.max * 1e3);
  std::printf("  frame  median %.3f ms  p90 %.3f ms  max %.3f ms\n", f.median * 1e3, f.p90 * 1e3, f.max * 1e3);
  return 0;
}
