/*
 * Runs one client session inside the game's frame loop: it picks a server, builds the connection,
 * the client state and the decoder, then receives, sends and moves objects each frame. Awake and
 * Start lead through BeginConnecting to InitialiseConnection, which replaces those three parts
 * together. The first core to start sets recordStats and from then on advances the frame count,
 * moves the shared objects and keeps the timings; swarm clones only run their own connection and
 * read the shared game time. Static members are common to all cores, so ResetStatics has to put
 * them back before a fresh run.
 */
#include "connection/ClientCore.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>

#include "connection/NetworkClient.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/ServerConfig.h"
#include "diagnostics/AndroidUtility.h"
#include "diagnostics/ClientAnalytics.h"
#include "platform/components/Camera.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Application.h"
#include "platform/services/Debug.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/QualitySettings.h"
#include "platform/services/SystemInfo.h"
#include "presentation/ui/ActiveOnOrientation.h"
#include "presentation/ui/UIState.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"

VANTREL_REFLECT(ClientCore) { type.Field("objCamera", &ClientCore::objCamera); }

// Out of line: the owned parts are incomplete types in the header.
ClientCore::ClientCore() = default;
ClientCore::~ClientCore() = default;

// The count is advanced in UpdateState by the recording core only, and a new ClientState replaces
// it on every connection set-up. The answer therefore turns true at the 21st counted frame and can
// fall back to false after a reconnect.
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
  std::string& stored = consoleLines[static_cast<std::size_t>(consoleLine % ConsoleLineCount)];
  // The copy is complete before the slot is overwritten, so text may itself be a view of a line in
  // the ring.
  stored = std::string(text);
  ++consoleLine;

  consoleText.clear();
  const int32_t first = std::max(0, consoleLine - ConsoleLineCount);
  for (int32_t line = first; line < consoleLine; ++line) {
    if (line != first) consoleText += '\n';
    consoleText += consoleLines[static_cast<std::size_t>(line % ConsoleLineCount)];
  }
  if (onConsoleMessage) onConsoleMessage(stored);
}

// The ring's strings stay in place. With consoleLine at 0 they are not read again until new
// messages have overwritten them.
void ClientCore::ClearConsoleMessages() {
  consoleText.clear();
  consoleLine = 0;
}

// Clearing createdFirstInstance lets the next core to start become the recording one, and
// swarmNextID at 1 restarts the numbers added to clone nicknames.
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
  storePageURL = "https://play.google.com/store/apps/details";
  onLeaveForScene = nullptr;
  onConsoleMessage = nullptr;
  consoleLines = {};
  consoleLine = 0;
  consoleText.clear();
}

namespace {

// Hellos are repeated at this interval until the handshake completes.
constexpr float HelloInterval = 0.5f;
// An avatar farther than 10 units from the camera (squared) has the camera brought to it before sending.
constexpr float CameraCatchUpDistanceSq = 100.0f;

// Both values are indexes into the list of quality level names, lowest first; bestPerformance is
// also the default when the player has stored no level.
struct QualityChoice {
  int32_t bestPerformance;
  int32_t bestVisuals;
};

// Quality levels for the device: weak processors, little graphics memory and a few graphics chips known to
// struggle get the lowest levels; the rest step up with clock, memory and shader level.
QualityChoice ChooseQualityLevels(int processorMHz, int shaderLevel, int graphicsMemoryMB,
                                  const std::string& deviceName, int levelCount) {
  // Matches a part anywhere in the device name, so "PowerVR Rogue GE8" covers every chip whose
  // name goes on after the 8.
  const auto named = [&](const char* part) { return deviceName.find(part) != std::string::npos; };
  const int32_t topLevel = levelCount - 1;
  if (processorMHz < 2200 || graphicsMemoryMB < 1024 || named("Adreno (TM) 610") || named("PowerVR Rogue GE8")) {
    return {0, named("Adreno (TM) 610") ? 0 : std::min(1, topLevel)};
  }
  // Tests go from weakest to strongest and the first match decides. With 4096 MB and shader level
  // 50, and no listed chip, 2300 MHz gives 1, 2600 MHz gives 2 and 2800 MHz keeps 3.
  int32_t bestPerformance = 3;
  if (processorMHz < 2400 || graphicsMemoryMB < 2048) {
    bestPerformance = 1;
  } else if (processorMHz < 2700 || shaderLevel < 45 || named("Adreno (TM) 619") || named("Adreno (TM) 710") ||
             named("Adreno (TM) 720")) {
    bestPerformance = 2;
  }
  // Visuals sit one step above performance but stop at the last level: with four levels,
  // performance 3 gives visuals 3, not 4.
  return {bestPerformance, std::min(bestPerformance + 1, topLevel)};
}

float RealTime() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

}  // namespace

void ClientCore::Awake() {
  SceneState::isServer = false;
  clientState = std::make_unique<ClientState>();

  if (!swarm) {
    if (!objCamera) ConsoleMessage("Main Camera not set!");
    ConsoleMessage("Network type: " + AndroidUtility::GetNetworkType());
    ConsoleMessage("Network generation: " + AndroidUtility::GetNetworkGen());
    // Swarm clones share the object registry with the first core and may find it filled, so only a
    // core outside the swarm expects it to be empty and resets the count.
    if (SceneState::movingObjectsCount > 0) {
      ConsoleMessage("Error - SceneState statics were not destroyed properly on exit scene!!");
      SceneState::movingObjectsCount = 0;
    }
  }

  ServerConfig::EnsureLoaded();
}

void ClientCore::Start() {
  if (!createdFirstInstance) {
    createdFirstInstance = true;
    recordStats = true;
    SpawnRoot::root = gameObject();

    using engine::SystemInfo;
    const QualityChoice choice = ChooseQualityLevels(
        SystemInfo::processorFrequency(), SystemInfo::graphicsShaderLevel(), SystemInfo::graphicsMemorySize(),
        SystemInfo::graphicsDeviceName(), static_cast<int>(engine::QualitySettings::names().size()));
    qualityLevelBestPerformance = choice.bestPerformance;
    qualityLevelBestVisuals = choice.bestVisuals;

    // A level the player stored earlier wins over the one chosen for the device.
    engine::QualitySettings::SetQualityLevel(
        engine::PlayerPrefs::GetInt("GraphicsQualityLevel", qualityLevelBestPerformance));
    engine::QualitySettings::SetVSyncCount(0);
    engine::Application::SetTargetFrameRate(ClientFrameRate);

    ConsoleMessage("Client: " + GetClientSystemInfo() + "," + std::to_string(qualityLevelBestPerformance));
    ConsoleMessage("Network: " + GetNetworkInfo());

    AllocateStats(ServerConfig::configData.serverFrameRate);

    if (!shownLoadingScreen) {
      engine::SceneManager::LoadScene("TitleScreen", engine::LoadSceneMode::Additive);
      shownLoadingScreen = true;
    }
  }
  BeginConnecting();
}

void ClientCore::BeginConnecting() {
  const ConfigData& config = ServerConfig::configData;
  // An empty region means nothing was chosen, so region and server are both picked automatically.
  // A region without an address leaves only the server to pick. With both set, the connection
  // starts at once and is marked as given directly.
  if (config.serverRegion.empty()) {
    AutoSelectRegion();
  } else if (config.serverIP.empty()) {
    AutoSelectServerInRegion();
  } else {
    serverGivenDirectly_ = true;
    InitialiseConnection();
  }
}

void ClientCore::InitialiseConnection() {
  ++connectionAttempts;

  // A second set-up replaces the whole connection; the old decoder goes first so that it hands the
  // registry over before the new one is made, and it must not outlive the client state it points to.
  if (sceneState) {
    sceneState->OnDestroy();
    sceneState.reset();
  }
  if (networkClient) networkClient->OnDestroy();
  networkClient = std::make_unique<NetworkClient>();
  networkClient->serverGivenDirectly = serverGivenDirectly_;
  clientState = std::make_unique<ClientState>();
  // UIState holds a bare pointer, and the assignment above has just destroyed the ClientState it
  // pointed to.
  if (recordStats) UIState::clientState = clientState.get();

  if (swarm) {
    if (engine::GameObject* camera = objCamera.get()) {
      engine::Transform* cameraTransform = camera->transform();
      // Each clone gets its own inactive copy of the camera, so moving its view does not move the
      // one the first core uses.
      engine::GameObject* clone =
          engine::Instantiate(camera, cameraTransform->position(), cameraTransform->rotation(), transform()->parent());
      clone->SetActive(false);
      clone->SetName("SpawnerCamera");
      objCamera = clone;
    }
    // Clones share one stored nickname and are told apart by number: "Ann" becomes "Ann1", then
    // "Ann2".
    clientState->nickName = engine::PlayerPrefs::GetString("Nickname", "") + std::to_string(swarmNextID);
    ++swarmNextID;
    ClientState::globalClientJoinAs = ClientState::JoinFlag_RequestPlayer;
  } else {
    if (engine::PlayerPrefs::HasKey("Nickname")) {
      clientState->nickName = engine::PlayerPrefs::GetString("Nickname");
      engine::Debug::Log("Stored nickname: " + clientState->nickName);
    } else {
      engine::Debug::Log("No nickname stored");
    }
    // The 64-bit id is stored as two 32-bit integers. Going through uint32_t stops a negative low
    // half from filling the high half with ones. PlayerID 5 with ServerID 2 gives
    // 0x0000000200000005.
    uint64_t playerID = static_cast<uint32_t>(engine::PlayerPrefs::GetInt("PlayerID", 0));
    if (engine::PlayerPrefs::HasKey("ServerID")) {
      playerID |= static_cast<uint64_t>(static_cast<uint32_t>(engine::PlayerPrefs::GetInt("ServerID"))) << 32;
    }
    engine::Debug::Log("Stored PlayerID: " + std::to_string(playerID));
    ConsoleMessage(playerID != 0 ? "Loaded PlayerID " + ClientState::PlayerIDToShortString(playerID)
                                 : std::string("Welcome New Player!"));
    if (playerID != clientState->playerID()) clientState->SetPlayerID(playerID);
  }

  clientState->SetClientCamera(objCamera.get());
  sceneState =
      std::make_unique<SceneStateClient>(ServerConfig::configData.serverFrameRate, clientState.get(), objCamera.get());

  if (!swarm && NetworkEncrpytion::enabled() && NetworkEncrpytion::ClientCAFromHub) {
    ReqestClientCertificatesThenConnect();
  } else {
    Connect();
  }
}

void ClientCore::Connect() {
  if (!networkClient) return;
  const ConfigData& config = ServerConfig::configData;
  connectingStage = ConnectingStage::ConnectingToServer;
  engine::Debug::Log("Connecting to: " + config.serverIP + ":" + std::to_string(config.serverPort));
  networkClient->Connect(config.serverIP, config.serverPort);
  networkClient->dataReceivedCallback.Add([this] { OnDataReceivedCallback(); });
}

void ClientCore::Update() {
  const float now = RealTime();
  // The whole previous frame, start to start, from the first core's own mark: swarm clones also set the
  // shared frame start, and one that updates first would make the frame look empty.
  if (recordStats) {
    // Zero means no earlier frame has been marked, so the first Update leaves timeFrame alone.
    if (ownFrameStart_ > 0) timeFrame = now - ownFrameStart_;
    ownFrameStart_ = now;
  }
  timeFrameStart = now;
  timeRendering = now - timeRenderingBegin;

  if (networkClient) {
    UpdateOrientation();
    UpdateConnection();
  }

  // Taken after the connection work, so the span that LateUpdate closes leaves out this core's own
  // network time.
  timeGameObjectsBegin = RealTime();
}

void ClientCore::LateUpdate() {
  timeGameObjectsUpdate = RealTime() - timeGameObjectsBegin;
  timeRenderingBegin = RealTime();
}

void ClientCore::UpdateConnection() {
  UpdateDisconnectBookkeeping();
  UpdateFailedConnectAttempt();

  if (networkClient && networkState() != NetworkClientState::Disconnected) {
    const float started = RealTime();
    networkClient->Update();
    timeNetReceive = RealTime() - started;
  }

  // The state is read again because the receive step above may have changed it; input and state
  // updates run only while connected.
  if (!networkClient || networkState() != NetworkClientState::Connected) return;

  // A frame that sends nothing spent nothing on sending.
  timeNetSend = 0;
  const float started = RealTime();
  UpdateInput();
  UpdateState();
  // Sending happens inside UpdateInput and UpdateState and is timed separately, so it is taken
  // out: 5 ms in total with 2 ms of sending leaves 3 ms.
  timeClientUpdate = RealTime() - started - timeNetSend;

  if (SessionQualityEventTriggered || !recordStats || !clientState || !clientState->doneHandshake() ||
      clientState->avatarID == -1) {
    return;
  }
  // Time adds up only in frames that have a finished handshake and an avatar, so waiting to
  // connect does not count towards the session.
  SessionQualityEventTimer += engine::Time::unscaledDeltaTime();
  if (SessionQualityEventTimer > SessionQualityEventTriggerDuration) {
    if (FrameTimesMedian() <= SessionQualityEventTriggerFrameMillis &&
        LatenciesMedian() <= SessionQualityEventTriggerLatencyMillis) {
      ClientAnalytics::EventQuailtySession();
    }
    // Set whether or not the medians passed, so a session is judged once and a poor one is not
    // tried again later.
    SessionQualityEventTriggered = true;
  }
}

void ClientCore::UpdateState() {
  if (!clientState || !networkClient) return;
  const float now = RealTime();
  ClientState& state = *clientState;

  if (recordStats) {
    state.gameTime += engine::Time::deltaTime();
    ++state.frameCount;
    if (sceneState) sceneState->StartFrame(state);
  } else {
    state.gameTime = SceneState::gameTime;
  }

  if (state.doneHandshake() && objCamera) {
    engine::GameObject* camera = objCamera.get();
    engine::GameObject* avatar = state.objAvatar.get();
    if (avatar &&
        (avatar->transform()->position() - camera->transform()->position()).sqrMagnitude() > CameraCatchUpDistanceSq) {
      UpdateCameraTracking(avatar, camera);
    }
    // With sendInputEveryFrame off, even frame counts send, and an odd one still does once
    // interframeTime has passed since the last packet.
    if (sendInputEveryFrame || SceneState::GetFrameCount() % 2 == 0 ||
        now - timeLastSent > SceneState::interframeTime) {
      state.OnClientSendState(*networkClient);
      timeLastSent = now;
      if (recordStats) {
        // The remainder of a negative number is negative in C++, so the length is added before a
        // second remainder. With a length of 8, packet number -3 would give -3, then 5, a valid
        // slot.
        const int slot = ((state.packetNumber % SentTimesLength) + SentTimesLength) % SentTimesLength;
        sentTimes[static_cast<size_t>(slot)] = now;
      }
    }
  }

  // Hellos and state packets share timeLastSent, so the interval counts from whichever went out
  // last.
  if (!state.doneHandshake() && now - timeLastSent > HelloInterval) {
    state.OnClientSendHello(*networkClient);
    timeLastSent = now;
  }

  if (state.doneHandshake()) {
    if (recordStats && sceneState) {
      // Must come before the age test, whose return also skips camera tracking and EndFrame;
      // frames during an interruption are not recorded.
      UpdateInterruption(now);
      // An interrupted feed leaves the objects where they are until states arrive again.
      if (now - sceneState->timeLastServerStateReceived > MaxServerPacketAge) return;
      // How far this client's clock is ahead of the scene's: 12.05 against 12.00 moves objects
      // 0.05 s on. Without interpolation they stay at the received state.
      const float deltaTime =
          sceneState->interpolation ? static_cast<float>(state.gameTime - SceneState::gameTime) : 0.0f;
      sceneState->SyncMovingObjects(state, deltaTime);
    }
    // Follows SyncMovingObjects so that the camera tracks where the avatar is in this frame, not
    // the last.
    if (objCamera) UpdateCameraTracking(state.objAvatar.get(), objCamera.get());
  }

  if (recordStats) EndFrame();
}

void ClientCore::EndFrame() {
  if (!recordStats || !clientState || !clientState->doneHandshake() || clientState->avatarID == -1) return;
  // Seconds become whole milliseconds, rounded down: 0.0169 is recorded as 16.
  RecordFrameTime(static_cast<int32_t>(timeFrame * 1000.0f), clientState->frameCount);
}

void ClientCore::UpdateOrientation() {
  const engine::ScreenOrientation orientation = engine::Screen::orientation();
  const bool sceneLoaded = SceneState::loadedScene;
  if (orientation == lastOrientation && sceneLoaded == wasSceneLoadedOnLastOrientationChange) return;

  if (engine::GameObject* camera = objCamera.get()) {
    const float fieldOfView = GetFOVForOrientation(orientation);
    // A result of -1 means no field of view for this orientation. lastOrientation then keeps its
    // old value, so the next Update gets past the early return and tries again.
    if (fieldOfView != -1) {
      engine::Debug::Log("Device orientation changed");
      lastOrientation = orientation;
      if (auto* cameraComponent = camera->GetComponent<engine::Camera>()) cameraComponent->SetFieldOfView(fieldOfView);
    }
  }

  // The component list is cached, and built anew when the scene-loaded flag flips, because a
  // different set of components may then exist.
  if (!listActiveOnOrientation || sceneLoaded != wasSceneLoadedOnLastOrientationChange) {
    const auto found = engine::FindObjectsOfType<ActiveOnOrientation>(true);
    listActiveOnOrientation.emplace(found.begin(), found.end());
  }
  for (const engine::Ref<ActiveOnOrientation>& component : *listActiveOnOrientation) {
    if (component) component->OrientationChanged(orientation);
  }
  // Written last because both the early return and the list rebuild compare against the previous
  // value.
  wasSceneLoadedOnLastOrientationChange = sceneLoaded;
}

void ClientCore::OnNetworkChanged() {
  const std::string line =
      "NetChanged," + std::to_string(clientState ? clientState->frameCount : 0) + "," + GetNetworkInfo();
  ConsoleMessage(line);
  // The console keeps only its latest lines, while this log gathers every change.
  networkChangedLog += line + "\n";
  ++networkChangedCount;
}
