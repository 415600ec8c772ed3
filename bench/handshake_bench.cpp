// The whole handshake of a 4,000-object world over loopback UDP: the dev server runs as a child process
// (3,926 generated objects on top of the demo world's 74 moving ones), this process is the client with
// its own network client, client state and receiver. Timed from the first hello to the stage Completed,
// one fresh connection per iteration, with the client polling as fast as it can.
// Target: at most 300 ms. Run a release build for real figures; the median is the one to read.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "connection/ClientCore.h"
#include "connection/NetworkClient.h"
#include "connection/ServerConfig.h"
#include "diagnostics/ClientStats.h"
#include "platform/components/Camera.h"
#include "platform/components/ComponentTypes.h"
#include "platform/content/Resources.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/services/Debug.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"
#include "server/DevServerProcess.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace {

// 74 moving objects in the demo world plus these make the 4,000.
constexpr int kExtraObjects = 3926;
// A batch of hashes that fills most of one 1,400-byte message.
constexpr int kBatchSize = 340;
// Far beyond any plausible handshake; a run that takes this long has failed.
constexpr double kGiveUpSeconds = 30;

test_support::TempDir& Folder() {
  static test_support::TempDir folder;
  return folder;
}

test_support::DevServerProcess& Server() {
  static test_support::DevServerProcess server;
  static const bool started = [] {
    const std::vector<std::string> args{"--port",          "0",
                                        "--hub-port",      "0",
                                        "--data-dir",      (Folder() / "server").string(),
                                        "--extra-objects", std::to_string(kExtraObjects),
                                        "--batch-size",    std::to_string(kBatchSize),
                                        "--no-console"};
    return server.Start(VANTREL_DEVSERVER_PATH, args, Folder() / "stderr.txt");
  }();
  if (!started) throw std::runtime_error("vantrel-devserver did not start:\n" + server.StderrTail());
  return server;
}

int objectsReceived = 0;

// One connection from hello to Completed; returns the seconds it took (negative on failure).
double HandshakeOnce(uint16_t port) {
  test_support::ResetReceiverStatics();
  auto ownClock = std::make_unique<engine::RealClock>();
  engine::RealClock& clock = *ownClock;
  engine::Engine engine(std::move(ownClock));
  engine::RegisterComponentTypes();
  RegisterGameTypes();
  engine::Resources::SetRoot(VANTREL_RESOURCES);
  SceneState::isServer = false;
  SpawnRoot::root = engine::GameObject::Create("Client");
  engine::Ref<engine::GameObject> camera = engine::GameObject::Create("Main Camera");
  camera->AddComponent<engine::Camera>();

  ClientState state;
  state.SetClientCamera(camera.get());
  auto receiver = std::make_unique<SceneStateClient>(25, &state, camera.get());
  NetworkClient network(&clock);
  network.Connect("127.0.0.1", port);
  network.dataReceivedCallback.Add([&] { receiver->OnClientReceiveState(network.reader, true); });

  double helloAt = -1;
  double lastHello = -1;
  const double giveUp = clock.Now() + kGiveUpSeconds;
  while (!state.doneHandshake() && state.handshakeStage < HandshakeStage::Completed && clock.Now() < giveUp) {
    engine.Tick();
    network.Update();
    if (network.networkClientState() != NetworkClientState::Connected) continue;
    // The client core's hello pace; only the first one starts the clock.
    if (clock.Now() - lastHello >= 0.5 && !state.doneHandshake()) {
      state.OnClientSendHello(network);
      lastHello = clock.Now();
      if (helloAt < 0) helloAt = lastHello;
    }
  }
  const double took = state.doneHandshake() ? clock.Now() - helloAt : -1;
  objectsReceived = SceneState::movingObjectsCount;
  // Leave at once, so the server frees the session instead of waiting for a time-out.
  state.disconnectRequest = true;
  state.OnClientSendState(network);
  network.Update();
  network.OnDestroy();
  receiver.reset();
  return took;
}

void BM_HandshakeOf4000ObjectsOverUdp(benchmark::State& st) {
  engine::Debug::SetMinimumLevel(engine::LogLevel::Error);
  const uint16_t port = Server().port;
  for (auto _ : st) {
    const double seconds = HandshakeOnce(port);
    if (seconds < 0) {
      st.SkipWithError("the handshake did not complete");
      break;
    }
    st.SetIterationTime(seconds);
  }
  st.counters["objects"] = objectsReceived;
}

BENCHMARK(BM_HandshakeOf4000ObjectsOverUdp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
