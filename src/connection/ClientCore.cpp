#include "connection/ClientCore.h"

#include <algorithm>
#include <limits>

#include "connection/NetworkClient.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"
#include "replication/ClientState.h"
#include "replication/SceneStateClient.h"

VANTREL_REFLECT(ClientCore) {}

// Out of line: the owned parts are incomplete types in the header.
ClientCore::ClientCore() = default;
ClientCore::~ClientCore() = default;

bool ClientCore::hasStarted() const { return clientState && clientState->frameCount > 20; }

NetworkClientState ClientCore::networkState() const {
  return networkClient ? networkClient->networkClientState() : NetworkClientState::TryingToConnect;
}

void ClientCore::ConsoleMessage(std::string_view text) {
  engine::Debug::Log(std::string("ConsoleMessage: ").append(text));

  // A long-running process must not overflow the counter; folding it keeps the ring position and
  // the last eight lines.
  if (consoleLine == std::numeric_limits<int32_t>::max()) {
    consoleLine = ConsoleLineCount + consoleLine % ConsoleLineCount;
  }
  consoleLines[static_cast<std::size_t>(consoleLine % ConsoleLineCount)] = std::string(text);
  ++consoleLine;

  consoleText.clear();
  const int32_t first = std::max(0, consoleLine - ConsoleLineCount);
  for (int32_t line = first; line < consoleLine; ++line) {
    if (line != first) consoleText += '\n';
    consoleText += consoleLines[static_cast<std::size_t>(line % ConsoleLineCount)];
  }
}

void ClientCore::ClearConsoleMessages() {
  consoleText.clear();
  consoleLine = 0;
}

void ClientCore::ResetStatics() {
  runInCircles = false;
  autoPlay = false;
  devMode = false;
  swarm = false;
  sendInputEveryFrame = true;
  hasNotch = false;
  swarmNextID = 1;
  createdFirstInstance = false;
  timeFrameStart = 0;
  SessionQualityEventTriggered = false;
  SessionQualityEventTimer = 0;
  consoleLines = {};
  consoleLine = 0;
  consoleText.clear();
}

// STUB (owner: core helper) — replaced by the real frame loop.
void ClientCore::Start() {}
void ClientCore::BeginConnecting() {}
void ClientCore::InitialiseConnection() {}
void ClientCore::Connect() {}
void ClientCore::UpdateConnection() {}
void ClientCore::UpdateState() {}
void ClientCore::EndFrame() {}
void ClientCore::UpdateOrientation() {}
void ClientCore::OnNetworkChanged() {}
void ClientCore::Awake() {}
void ClientCore::Update() {}
void ClientCore::LateUpdate() {}
