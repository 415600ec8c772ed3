#pragma once
// The client's receiver: every packet from the server goes through OnClientReceiveState. It derives from
// the object registry, walks the staged handshake (object lists, persistent events, avatar, last
// animations, nicknames), decodes state packets into the moving objects' interpolation states, keeps the
// client clock a little behind the server clock (the jitter window) and places the moving objects once
// per client frame.
//
// The implementation is split by concern:
//   SceneStateClient.cpp             construction, destruction, stage dispatch, handshake, events
//   SceneStateClientStatePacket.cpp  the state packet
//   SceneStateClientFrameTiming.cpp  the jitter window and the clock commands
//   SceneStateClientSync.cpp         placing the moving objects, frustum test, radius markers
// Object entries are read by ObjectEntryDecoder.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "events/SceneEvent.h"
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Plane.h"
#include "platform/math/Vector3.h"
#include "platform/transport/PacketReader.h"
#include "replication/HandshakeStage.h"
#include "replication/LastReceived.h"
#include "replication/ObjectInfo.h"
#include "replication/PredictPosRotScale.h"
#include "replication/SceneState.h"

class ClientState;

class SceneStateClient : public SceneState {
 public:
  // The client plays a replay (set by the replay tool).
  static inline bool isReplay = false;
  static inline bool logHandshake = true;
  // Log the fields of the first state packet.
  static inline bool logFirstFrame = true;

  // Offsets kept once synchronised (8 before).
  static constexpr int JitterWindowFrames = 16;
  // Target lag of the client clock behind the server clock, in server frames: the next state has
  // usually arrived before it is needed.
  static constexpr float JitterWindowOffset = 0.75f;
  static constexpr float JitterNudgeActivate = 0.002f;
  static constexpr float JitterNudgeProporion = 0.5f;
  // Longer gaps between state packets count as a late packet and an unstable connection.
  static constexpr float MaxTimeBetweenPackets = 0.16f;
  // Horizontal fade-in per second of an object that reappears.
  static constexpr float AppearSpeed = 3.0f;
  // A run of unexpected packets this long makes the client core restart the handshake.
  static constexpr int32_t MaxUnexpectedPackets = 20;

  // Per moving id, shared by every receiver of the process; created by the first receiver.
  static inline std::vector<PredictPosRotScale> visibleObjectsState;
  static inline bool drawObjectRadii = false;
  static inline engine::Ref<engine::GameObject> radiusGameObjectsParent;
  static inline std::vector<engine::Ref<engine::GameObject>> radiusGameObjects;
  // The latest clock offset, for display.
  static inline float lastDelta = 0;

  bool interpolation = true;
  bool jitterwindow = true;
  // The last client packet number the server echoed.
  int16_t packetNumber = 0;
  // The server clock before the latest state packet.
  double lastGameTime = 0;
  // Real time (seconds since start) of the latest accepted packet.
  float timeLastServerStateReceived = 0;
  float timeLastServerStateProcessed = 0;
  float timeBetweenPackets = 0;
  int32_t omittedObjectsLastFrame = 0;
  uint8_t objectsInView = 0;
  int32_t framesReceived = 0;
  int32_t receivedBytesLength = 0;
  int32_t outOfOrderFrames = 0;
  int32_t unstableFrames = 0;
  int32_t jitterWindowResetCount = 0;
  // Normalised device coordinates of the projecting camera to world space.
  engine::Matrix4x4 invviewproj = engine::Matrix4x4::identity();
  // The hidden camera that reproduces the server's projection.
  engine::Ref<engine::GameObject> objProjectingCamera;
  engine::Ref<engine::Camera> cameraProjecting;
  engine::Ref<engine::Camera> cameraClient;
  std::vector<LastReceived> lastReceiveds;
  // The session this receiver serves; owned by the client core.
  ClientState* clientState = nullptr;
  // Consecutive unexpected packets during or after the handshake.
  int32_t handshake_ooo_count = 0;
  // Sinks for entries of objects the client does not know.
  PredictPosRotScale dummyObjState;
  ObjectInfo dummyObjInfo;
  bool everReceivedAvatar = false;
  int32_t skipNotReceivedAvatarFrames = 0;
  std::array<float, JitterWindowFrames> deltaTimes{};
  std::array<float, JitterWindowFrames> deltaTimesSorted{};
  int32_t lastFrameDataRecived = 0;
  int32_t deltaFrameCount = 0;
  int32_t initialResetSyncFrames = 3;
  int32_t countConsistentlyLargeDeltaFrames = 0;
  int32_t countDelayedPacketsInARow = 0;
  int32_t countJitterNudges = 0;
  bool syncAcquired = false;
  float serverSlowdownResyncTimer = 0;
  // Left, right, bottom, top, near, far; normals point into the frustum.
  std::array<engine::Plane, 6> planes{};
  std::vector<bool> thrownObjError;
  std::vector<bool> thrownObjStateError;
  std::vector<std::unique_ptr<VantrelSync::SceneEvent>> eventsToTryLater;

  // The protocol inspector's view of a packet. When inspectEvent is set, every event read from the server
  // is handed to it and not executed, so a packet can be listed without changing a scene; the other two
  // are told each replaced id and the id of each object entry decoded, in packet order.
  std::function<void(const VantrelSync::SceneEvent&)> inspectEvent;
  std::function<void(int16_t id)> inspectReplaced;
  std::function<void(int16_t id)> inspectEntry;

  SceneStateClient(int frameRate, ClientState* state, engine::GameObject* objClientCamera);
  ~SceneStateClient() override;

  void OnDestroy() override;

  // For every received packet; is_first_instance is false for swarm clones. false: the handshake must be
  // restarted or has ended.
  bool OnClientReceiveState(PacketReader& reader, bool is_first_instance);

  void ReceiveHandshake(HandshakeStage received_handshake_stage, PacketReader& reader);
  // true when the batch was the last of its stage.
  bool ReceiveMovingObjectList(PacketReader& reader);
  bool ReceiveStationaryObjectList(PacketReader& reader);
  bool ReceiveAndExecuteEventsBatch(PacketReader& reader);
  // Events up to the type byte 255.
  void ReceiveAndExecuteEventsList(PacketReader& reader);
  // false when the record could not be read: the rest of the batch or list is not interpreted.
  bool ReadAndExecuteEvent(uint8_t event_type, PacketReader& reader);
  void ExecuteAnyWaitingEvents();
  // On the owning receiver; the load-scene event calls it once a scene has loaded.
  static void ExecuteAnyWaitingEventsStatic();

  // Once per client frame for the first instance, after the client clock advanced.
  void StartFrame(ClientState& cs);
  // 16 once the clock first settled or after more than 7 nudges, else 8.
  int currentJitterWindowFrames() const;
  bool ConnectionStable() const;
  // Empties the window and snaps the client clock to the target.
  void ResetJitterWindow(ClientState& cs);
  // On the owning receiver.
  static void ResyncTime(bool from_server_event, uint8_t delay_ms);
  // On the owning receiver, after the frame count was reset: the server clock starts over with it and the
  // client clock snaps behind it, now and again at the next accepted frame.
  static void RestartClock();
  static void SetTimeScale(float timeScale);

  // Once per client frame after the handshake: every moving object evaluated deltaTime after the latest
  // server frame.
  void SyncMovingObjects(ClientState& cs, float deltaTime);
  void InitCanSee();
  // false when the sphere lies wholly outside one of the side, bottom, top or near planes.
  bool CanSee(const engine::Vector3& position, float r) const;

  static void ResetStatics();

 private:
  // The state packet after its stage byte.
  bool ReceiveStatePacket(PacketReader& reader, bool is_first_instance);
  bool IsOwner() const { return SceneState::instance == this; }
  // Executes a received event; one that cannot run yet waits for the next scene load.
  void ExecuteOrKeep(std::unique_ptr<VantrelSync::SceneEvent> e);

  bool destroyed_ = false;
};
