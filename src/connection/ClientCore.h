#pragma once
// The client core: the connection driver placed in the game scene. It picks the graphics quality at
// start-up, finds a server, sets up the client state, the scene decoder and the network client, moves
// through the connection stages and, once per frame, pumps the network and sends input and camera state.
// It also owns the client console, the short ring of status lines that every part of the client writes to.
//
// Abstract: the concrete client component supplies the camera and input operations.
//
// Sections, each in its own source file:
//   ClientCore.cpp               creation, start-up, connection set-up, the frame loop, orientation, console
//   ClientCoreReceive.cpp        the receive handler, failed attempts, interruptions, reconnects, leaving
//   ClientCoreCertificates.cpp   the CA certificate check before a secure connection
//   ClientCoreDiscovery.cpp      the regional hub race and the server row choice

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/DataReceivedCallback.h"
#include "connection/NetworkClientState.h"
#include "diagnostics/ClientStats.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/services/Screen.h"

class ActiveOnOrientation;
class AvoidNotch;
class ClientState;
class NetworkClient;
class RegionConfig;
class SceneStateClient;

// The core's connection progress, shown to the player by the connection status displays.
enum class ConnectingStage : int32_t {
  DownloadingConfig = 0,
  AutoSelectingRegion = 1,
  RequestingClientCACertificate = 2,
  ConnectingToServer = 3,
  FailedToGetClientCACertificate = 4,
  FailedToConnect = 5,
  Connected = 6,
  Disconnecting = 7,
  Disconnected = 8,
};

class ClientCore : public ClientStats {
  VANTREL_TYPE(ClientCore, ClientStats)

 public:
  // Enough status lines to follow a connection attempt on one small panel.
  static constexpr int ConsoleLineCount = 8;
  // Target frame rate set at start-up.
  static constexpr int ClientFrameRate = 60;
  // Age of the last server state after which the feed counts as interrupted.
  static constexpr float MaxServerPacketAge = 0.3f;
  // Age after which the connection-down dialog is shown.
  static constexpr float InterruptedDisconnectTimeout = 10.0f;
  // Sizes the full statistics lists: five minutes of samples.
  static constexpr float StatsCollectionDuration = 300.0f;
  // Latency above which a lag spike is counted.
  static constexpr int LagSpikeLatencyThreshold = 200;
  // Connected time, median frame time and median latency of the session-quality check.
  static constexpr float SessionQualityEventTriggerDuration = 180.0f;
  static constexpr int SessionQualityEventTriggerFrameMillis = 18;
  static constexpr int SessionQualityEventTriggerLatencyMillis = 50;
  // Server list ping limit of the hub race.
  static constexpr int MaxRegionConnectPing = 125;

  // Automatic-play options read by the camera half.
  static inline bool runInCircles = false;
  static inline bool autoPlay = false;
  // Developer mode: unlocks the tools and, on the desktop, sends the protocol tuning settings.
  static inline bool devMode = false;
  // Swarm test mode: extra headless clients in this process; they connect over plain UDP, silently.
  static inline bool swarm = false;
  // Send the state packet every frame; the tools panel toggles it.
  static inline bool sendInputEveryFrame = true;
  // Screen notch flag for the layout components.
  static inline bool hasNotch = false;
  // Next number appended to swarm clones' nicknames.
  static inline int32_t swarmNextID = 1;
  // The first core of the process has started.
  static inline bool createdFirstInstance = false;
  // Real time at the start of the current frame.
  static inline float timeFrameStart = 0;
  // The session-quality check has run in this process, and the seconds counted towards it.
  static inline bool SessionQualityEventTriggered = false;
  static inline float SessionQualityEventTimer = 0;

  // Setting: the app store's details page, which takes the application's identifier as "id".
  static inline std::string storePageURL = "https://play.google.com/store/apps/details";
  // Replaces loading a picker scene or reloading "Client" (headless programs, tests); unset: the scene is
  // loaded in place of the current ones.
  static inline std::function<void(const std::string& sceneName)> onLeaveForScene;

  // Hears every console line as it is added: programs that follow the console get each one, however many
  // come in one frame.
  static inline std::function<void(std::string_view text)> onConsoleMessage;

  static inline std::array<std::string, ConsoleLineCount> consoleLines{};
  // Lines written since the last clear.
  static inline int32_t consoleLine = 0;
  // The last (up to eight) lines, oldest first, joined by "\n".
  static inline std::string consoleText;

  // Quality level indices chosen at start-up.
  int32_t qualityLevelBestPerformance = 0;
  int32_t qualityLevelBestVisuals = 0;
  std::unique_ptr<ClientState> clientState;
  // The main camera object, set in the scene.
  engine::Ref<engine::GameObject> objCamera;
  ConnectingStage connectingStage = ConnectingStage::DownloadingConfig;
  std::unique_ptr<SceneStateClient> sceneState;
  // An extra listener invoked after each processed message.
  DataReceivedCallback dataReceivedCallback;
  std::unique_ptr<NetworkClient> networkClient;
  bool shownLoadingScreen = false;
  // No permission request delays the connection; kept for the layout of the core's state.
  bool delayConnectingUntilAndroidPermissionDone = false;
  int32_t swarmReconnectAttempts = 0;
  int32_t handshakeRestartCount = 0;
  bool connectedMessageShown = false;
  // Real-time marks of the frame's phases.
  float timeGameObjectsBegin = 0;
  float timeRenderingBegin = 0;
  engine::ScreenOrientation lastOrientation = engine::ScreenOrientation::AutoRotation;
  // The orientation-dependent components of the loaded scenes, inactive ones included; found once per
  // loaded-scene change.
  std::optional<std::vector<engine::Ref<ActiveOnOrientation>>> listActiveOnOrientation;
  // Not used by the core.
  std::optional<std::vector<engine::Ref<AvoidNotch>>> listAvoidNotches;
  bool wasSceneLoadedOnLastOrientationChange = false;
  // Real time of the last packet sent.
  float timeLastSent = 0;
  bool showingInterruptedDialog = false;
  // The hub race: the hub list's object, each race's real start time, whether it is still unwon, the
  // current race (-1 before the first), its outstanding answers, and the regions that won one.
  engine::Ref<RegionConfig> regionConfig;
  engine::Ref<engine::GameObject> goRegionConfig;
  std::vector<double> regionDownloadStart;
  std::vector<bool> isQuickestRegion;
  int32_t regionRaceCount = -1;
  int32_t regionRaceRemaining = 0;
  std::vector<std::string> regionWinners;

  ClientCore();
  ~ClientCore() override;

  // The client state exists and has counted more than 20 frames.
  bool hasStarted() const;
  // TryingToConnect while there is no network client, else the network client's state.
  NetworkClientState networkState() const;
  // A network client exists.
  bool isInitialised() const { return networkClient != nullptr; }

  // The concrete client's operations, in this order: the field of view for a screen orientation (-1
  // leaves it unchanged), the input record, the camera pose, the player controls and mouse look.
  virtual float GetFOVForOrientation(engine::ScreenOrientation orientation) = 0;
  virtual void UpdateInput() = 0;
  virtual void UpdateCameraTracking(engine::GameObject* player_avatar, engine::GameObject* camera) = 0;
  virtual void EnablePlayerControls() = 0;
  virtual void DisablePlayerControls() = 0;
  virtual void EnableMouseLook(bool enabled) = 0;

  // The start-up operation: the first core of the process picks the quality levels, applies the stored
  // quality, allocates the statistics and shows the title screen; every core then begins connecting.
  void Start() override;

  // Connection set-up.
  void BeginConnecting();
  void InitialiseConnection();
  void Connect();

  // The frame loop.
  void UpdateConnection();
  void UpdateState();
  // Records the frame time of a connected frame.
  void EndFrame();
  void UpdateOrientation();
  // Logs a change of the network's type or generation.
  void OnNetworkChanged();

  // Also writes "ConsoleMessage: " + text to the engine log and tells onConsoleMessage.
  static void ConsoleMessage(std::string_view text);
  // Empties the shown text; the ring keeps its entries until later lines overwrite them.
  static void ClearConsoleMessages();

  // The CA certificate check; always ends in Connect, at once or after the download.
  void ReqestClientCertificatesThenConnect();
  engine::Routine CoroutineClientCertificatesThenConnect(std::string url);

  // Server discovery: the race between the regional hubs, or one region's list.
  void AutoSelectRegion();
  void AutoSelectServerInRegion();
  void OnRegionListDownloaded();
  engine::Routine GetServerListFromRegionRequest(std::string region, std::string hub_url, int32_t raceNumber);
  void OnServerListDownloadedFromRegion(const std::string& region, const std::string& hub_url,
                                        const std::string& result, bool success, int32_t raceNumber);
  bool DidWinRace(const std::string& region, int32_t raceNumber);

  // The receive handler attached by Connect; the network client calls it once per message.
  void OnDataReceivedCallback();
  // Message boxes of the heads-up display: one "OK" button, or "Quit" (runs onOKEvent) and "Wait".
  static void ShowAlertDialog(const std::string& message, std::function<void()> onOKEvent);
  static void ShowRetryDialog(const std::string& message, std::function<void()> onOKEvent,
                              std::function<void()> onCancelEvent);
  static void DismissDialog();
  // Reconnects over the next transport.
  void StartReconnect();
  engine::Routine Reconnect();
  // Leaving for a picker scene; this core's object is destroyed.
  void RequestDisconnectThenLoadWorldPicker();
  engine::Routine DisconnectThenLoadWorldPicker();
  void DisconnectThenLoadRegionPicker();
  // The app store's page of this application.
  static std::string GetStoreURL();
  void OpenStoreURL();

  static void ResetStatics();

 protected:
  // At creation: a fresh client state, the start-up checks and the configuration.
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  // Returning from the background after a lost connection reloads the game scene.
  void OnApplicationPause(bool paused) override;
  // Releases the network client, the client state and the scene decoder.
  void OnDestroy() override;

 private:
  // Steps of UpdateConnection and UpdateState that the receive section owns.
  void UpdateDisconnectBookkeeping();
  void UpdateFailedConnectAttempt();
  // Sets or clears the interruption from the age of the last server state, with its dialog.
  void UpdateInterruption(float now);
  // Ends a connection whose handshake failed: reconnects a swarm clone, else shows the stage's dialog.
  void FailConnection();

  // A handshake restart was requested on this connection: its outcome is reported as the "B" handshake.
  bool handshakeRestarted = false;
  // The configuration named the server at start-up: no discovery picked it.
  bool serverGivenDirectly_ = false;
  // Real time at the start of this core's current frame.
  float ownFrameStart_ = 0;
};
