#pragma once
// The session state of one connected client (who the player is, where the handshake stands, the game
// clock and packet counter, the queued client events, the input record and the camera) and the two
// packets the client sends: the hello, repeated until the handshake completes, and the per-frame client
// state packet. The statics are the protocol tuning settings the tools panel edits.
//
// The packet bodies are written by WriteHello / WriteState into any PacketWriter, so the same code
// serves the transport (OnClientSendHello / OnClientSendState) and offline encoders.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "events/SceneEvent.h"

using VantrelSync::SceneEvent;
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Vector3.h"
#include "replication/ClientUIMode.h"
#include "replication/HandshakeStage.h"
#include "replication/InputState.h"
#include "replication/PlayerState.h"

class NetworkClient;
class PacketWriter;

class ClientState {
 public:
  static constexpr uint8_t MaximumVisibleObjects = 255;
  static constexpr float MaxVisibilityDistance = 1023.0f;
  static constexpr float MaxInterframeTime = 0.1f;
  static constexpr float MaxForecastTime = 0.256f;
  static constexpr uint8_t JoinFlag_RequestPlayer = 0;
  static constexpr uint8_t JoinFlag_RequestSpectator = 1;
  static constexpr uint8_t JoinFlag_RequestHighlights = 2;
  static constexpr uint8_t JoinFlag_RequestReplay = 3;
  static constexpr float MaxAspectRatio = 8.0f;
  static constexpr float MinAspectRatio = 0.0f;
  static constexpr float MaxFOV = 180.0f;
  static constexpr float MinFOV = 0.0f;
  static constexpr float OO_MinMax_FOV = 1.0f / 180.0f;
  static constexpr float OO_MinMax_Aspect = 0.125f;
  // Packet numbers run 1..32767 and then start again at 1: 0 and negative values mean something else
  // in the first field (-1 is the disconnect request).
  static constexpr int16_t MaxPacketNumber = 32767;
  // First field of the hello and the state packet when the client is leaving.
  static constexpr int16_t RequestDisconnect = -1;
  // First field of the hello when the client asks the server to start the handshake again.
  static constexpr int16_t RequestRestartHandshake = -2;
  // The hello's protocol magic, "VNTR".
  static constexpr uint8_t ProtocolMagic[4] = {0x56, 0x4E, 0x54, 0x52};
  // Bits of the state packet's flags byte.
  static constexpr uint8_t StateFlag_DeltaRefresh = 0x01;
  static constexpr uint8_t StateFlag_FOVAspect = 0x02;
  static constexpr uint8_t StateFlag_Events = 0x04;
  static constexpr uint8_t StateFlag_Settings = 0x08;

  // Start-up values of the tuning settings sent as whole numbers; a NaN setting is sent as its start-up value.
  static constexpr float kDefaultVisibilityClipDistance = 256.0f;
  static constexpr float kDefaultCameraBackoffDistance = 5.0f;
  static constexpr float kDefaultCameraNearDistance = 1.0f;
  static constexpr float kDefaultFarMaxDeltaFactor = 10.0f;

  // Protocol tuning settings.
  static inline bool SendCameraLossless = false;
  static inline uint8_t globalClientJoinAs = JoinFlag_RequestSpectator;
  static inline bool globalSettingsChanged = true;
  static inline uint8_t bitpackFlags = 0x69;
  static inline uint8_t encodingFlags = 0x3B;
  static inline uint8_t allowedVisibleObjects = 200;
  static inline float visibilityClipDistance = kDefaultVisibilityClipDistance;
  static inline float OO_visibilityClipDistance = 1.0f / kDefaultVisibilityClipDistance;
  static inline float SphericalK = 32.0f;
  static inline float CameraBackoffDistance = kDefaultCameraBackoffDistance;
  static inline float CameraNearDistance = kDefaultCameraNearDistance;
  static inline float farMaxDeltaFactor = kDefaultFarMaxDeltaFactor;
  static inline bool onlyShowSentFrames = false;

  // Key and value of each hello parameter, in the order they are sent.
  using HelloParameters = std::vector<std::pair<std::string, std::string>>;

  ClientState();
  virtual ~ClientState() = default;
  ClientState(const ClientState&) = delete;
  ClientState& operator=(const ClientState&) = delete;

  int32_t frameCount = 0;
  double gameTime = 0;
  double lastGameTimeSent = 0;
  HandshakeStage handshakeStage = HandshakeStage::MovingObjectList;
  int32_t batchSentCount = 0;
  int32_t batchSentRemaining = 0;
  uint8_t joinFlags = JoinFlag_RequestSpectator;
  // Declared for the server's side; the hello reads the live values instead.
  int32_t runtimePlatform = 0;
  int32_t deviceType = 0;
  int32_t operatingSystemFamily = 0;
  int32_t systemLanguage = 0;
  std::string countryCode;
  std::string deviceModel;
  std::string operatingSystem;
  std::string connectionType;
  // Seconds; the client core keeps it at the median of the recent latency samples.
  float clientRoundTripTime = 0;
  int16_t packetNumber = 0;
  int16_t clientID = -1;
  int16_t avatarID = -1;
  std::string nickName;
  bool disconnectRequest = false;
  bool restartHandshakeRequest = false;
  // A new request for full values; the next state packet carries it and lastPacketDeltaRefresh takes over.
  bool compressionDeltaRefresh = false;
  PlayerState playerState = PlayerState::Normal;
  // Culling reported by the server.
  engine::Vector3 camLookAt;
  float farthest = 0;
  float lookAtClipDistanceSq = 0;
  std::vector<int16_t> visibleGridCells;
  std::vector<std::unique_ptr<SceneEvent>> clientEvents;
  InputState inputState;
  engine::Ref<engine::GameObject> objAvatar;
  engine::Ref<engine::GameObject> objClientCamera;
  engine::Ref<engine::Camera> cameraClient;
  // Recorded as asked; every queued event goes on the reliable pipeline whatever it says (OnClientSendState).
  bool eventsRequiresReliable = false;
  bool eventsAlreadySent = false;
  bool first_send = true;
  float clientCamLastFOV = 0;
  float clientCamLastAspect = 0;
  // Number of the packet that carried the latest FOV or aspect change until the server echoes it; 0
  // once acknowledged.
  int16_t lastPacketFOVAspectChanged = 0;
  // Number of the packet that carried the latest refresh request until the server echoes it; 0 once
  // acknowledged. Until then every packet repeats the request, so a lost one cannot leave stale codes.
  int16_t lastPacketDeltaRefresh = 0;

  bool doneHandshake() const { return handshakeStage == HandshakeStage::Completed; }
  void NextHandshakeStage();

  uint64_t playerID() const { return playerID_; }
  // Stores, announces and persists a new identity; the same value again does nothing.
  void SetPlayerID(uint64_t value);
  // "<number>@<a.b.c.d>"; the long form adds " (<whole value>)".
  static std::string PlayerIDToShortString(uint64_t id);
  static std::string PlayerIDToLongString(uint64_t id);

  std::string nickNameDefault() const;
  std::string nickNameDisplay() const;

  ClientUIMode clientUIMode() const { return clientUIMode_; }
  void SetClientUIMode(ClientUIMode mode);

  // Starts the session over for the client id the server assigned.
  virtual void Reinitialise(int client_id);
  // The player's avatar, or null for none.
  void SetAvatar(engine::GameObject* avatar);
  // Queues `e` for the next state packet.
  void AddClientEvent(std::unique_ptr<SceneEvent> e, bool requiresReliable);

  // Three dot-separated decimal parts, 10 bits apart.
  static uint32_t VersionToUInt(std::string_view version);
  static uint32_t GetAppVersion();

  void SetClientCamera(engine::GameObject* obj);

  HelloParameters GenerateHelloParameters(const NetworkClient& networkClient);
  void OnClientSendHello(NetworkClient& networkClient);
  // Sends the state packet, with the tuning settings when developer mode allows them
  // (SendsGlobalSettings), flushes it unless in swarm mode, and records the real time it took as
  // ClientStats::timeNetSend. A packet that carries events goes on the reliable pipeline; while that
  // pipeline's window is full the packet goes unreliably without them and they wait.
  void OnClientSendState(NetworkClient& networkClient);
  void WriteHello(PacketWriter& writer, const HelloParameters& parameters);
  // The state packet body; the settings block only when `allowSettings` and the settings changed; the
  // queued events that fit the writer unless `allowEvents` is false (the rest stay queued).
  void WriteState(PacketWriter& writer, bool allowSettings, bool allowEvents = true);
  void SendCameraPosRot(PacketWriter& writer) const;
  bool hasFOVOrAspectChanged() const;
  void SendCameraFOVAspect(PacketWriter& writer);
  static void SendGlobalSettings(PacketWriter& writer);
  // Whether this build sends the tuning settings: the desktop player in developer mode, never a phone.
  static bool SendsGlobalSettings(bool devMode);

  void OnDestroy();

  static void ResetStatics();

 private:
  // How many queued events, from the front, a state packet written into `capacity` bytes carries.
  size_t EventsThatFit(size_t capacity) const;
  // The camera's current values; the last sent ones while there is no camera.
  float CurrentFOV() const;
  float CurrentAspect() const;

  uint64_t playerID_ = 0;
  ClientUIMode clientUIMode_ = ClientUIMode::Alive;
};
