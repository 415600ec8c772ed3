#pragma once
// The concrete client component of the "Client" scene: the client core with the game's input and camera.
//
// Input half (ClientBehaviourInput.cpp): turns the action notifications of the game's controls into the
// client's input record, picks which look sources turn the live camera, and makes up input for
// automatic play and for swarm clones.
// Camera half (ClientBehaviourCamera.cpp): chooses between the main orbit rig that follows the avatar and
// the spectator rig that follows a smoothed proxy or flies freely, adapts the field of view to the screen
// orientation and offers the graphics quality choice.
// Rooms (ClientBehaviourRooms.cpp): shows the rooms around the camera and the avatar.
// Automatic player (ClientBehaviourAutoPlay.cpp): walks the avatar from door to door.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "connection/ClientCore.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/input/InputAction.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "presentation/input/InputActionReference.h"

namespace engine {
class CameraBrain;
class FreeLookCamera;
}  // namespace engine
class CombinedControls;
class CombinedLookInputProvider;
class DoorControl;
class HUDUI;
class TouchScreenUI;
namespace VantrelSync {
class VantrelSyncRoom;
}  // namespace VantrelSync

class ClientBehaviour : public ClientCore {
  VANTREL_TYPE(ClientBehaviour, ClientCore)

 public:
  using CallbackContext = engine::InputAction::CallbackContext;

  // Free-fly speed of the spectator rig, units per second.
  static constexpr float FreeCamSpeed = 10;

  // --- input ---
  // The scene's on-screen stick display; its debug text lists the touches on mobile platforms.
  engine::Ref<TouchScreenUI> touchScreenUI;
  // The heads-up display; its interactive objects consume presses.
  engine::Ref<HUDUI> hudUI;
  // The look provider of whichever camera is live.
  engine::Ref<CombinedLookInputProvider> wsInputProvider;
  // The action set, from enable to disable.
  std::unique_ptr<CombinedControls> PC;
  InputActionReference move, look_mouse, look_stick, look_touch0, look_touch1, look_touch2, trigger_left, trigger_right;
  bool mouseLookEnabled = false;
  bool triggerLeft = false, triggerRight = false;
  bool lmb = false, rmb = false;
  // The press began outside handled interface objects and is reported to the server.
  bool lmbTracking = false, rmbTracking = false;
  // Pixels.
  engine::Vector2 mousepos;
  engine::Vector2 touch0pos, touch1pos, touch2pos;
  bool touch0 = false, touch0UI = false, touch0Tracking = false;
  bool touch1 = false, touch1UI = false, touch1Tracking = false;
  bool touch2 = false, touch2UI = false;

  // --- camera ---
  engine::Ref<engine::FreeLookCamera> FLcam;
  engine::Ref<engine::FreeLookCamera> FLcamSpectator;
  // The spectator rig's camera object, set in the scene.
  engine::Ref<engine::GameObject> objCameraSpectator;
  // Landscape vertical fields of view in degrees; 0 takes them from the rigs' lenses on first use.
  float vFOVLandscape = 0;
  float vFOVLandscapeSpectator = 0;
  // The follow proxy, created at start.
  engine::Ref<engine::GameObject> deathFollowObj;
  // The spectator rig is live.
  bool cameraDisconnected = false;
  // Room visibility runs.
  bool ArenaCulling = true;
  // The quality choice control and its label; optional.
  engine::Ref<engine::GameObject> dropdownGraphicsQuality;
  engine::Ref<engine::GameObject> labelGraphicsQuality;
  // The first instance's avatar, published for swarm clones.
  static inline engine::Ref<engine::GameObject> swarmFollowAvatar;
  engine::Ref<engine::CameraBrain> brain;
  engine::Ref<engine::CameraBrain> brainSpectator;
  // The room the camera or avatar was last found in.
  engine::Ref<VantrelSync::VantrelSyncRoom> lastRoom;
  // Scratch of room visibility: one entry per culling root, culling parent and room.
  std::vector<bool> rootVisible, parentVisible, roomVisible;
  // Seconds until the automatic player picks its next door.
  float find_next_door_time = 0;
  engine::Ref<DoorControl> door_to_look_at;
  std::vector<engine::Ref<DoorControl>> doorsVisited;
  // Every door of the scene, found once.
  std::optional<std::vector<engine::Ref<DoorControl>>> doors;

  ClientBehaviour();
  ~ClientBehaviour() override;

  // The core's operations.
  float GetFOVForOrientation(engine::ScreenOrientation orientation) override;
  void UpdateInput() override;
  void UpdateCameraTracking(engine::GameObject* objAvatar, engine::GameObject* camera) override;
  void EnablePlayerControls() override;
  void DisablePlayerControls() override;
  void EnableMouseLook(bool enabled) override;

  // Runs the core's start first.
  void Start() override;

  // Action handlers.
  void StartedDPad_Up(const CallbackContext& context);
  void CancelDPad_Up(const CallbackContext& context);
  void StartedDPad_Right(const CallbackContext& context);
  void CancelDPad_Right(const CallbackContext& context);
  void StartedDPad_Down(const CallbackContext& context);
  void CancelDPad_Down(const CallbackContext& context);
  void StartedDPad_Left(const CallbackContext& context);
  void CancelDPad_Left(const CallbackContext& context);
  void StartedButton_North(const CallbackContext& context);
  void CancelButton_North(const CallbackContext& context);
  void StartedButton_East(const CallbackContext& context);
  void CancelButton_East(const CallbackContext& context);
  void StartedButton_South(const CallbackContext& context);
  void CancelButton_South(const CallbackContext& context);
  void StartedButton_West(const CallbackContext& context);
  void CancelButton_West(const CallbackContext& context);
  void StartedThumbStick_Left(const CallbackContext& context);
  void CancelThumbStick_Left(const CallbackContext& context);
  void StartedThumbStick_Right(const CallbackContext& context);
  void CancelThumbStick_Right(const CallbackContext& context);
  void StartedShoulder_Left(const CallbackContext& context);
  void CancelShoulder_Left(const CallbackContext& context);
  void StartedShoulder_Right(const CallbackContext& context);
  void CancelShoulder_Right(const CallbackContext& context);
  void StartedTrigger_Left(const CallbackContext& context);
  void CancelTrigger_Left(const CallbackContext& context);
  void StartedTrigger_Right(const CallbackContext& context);
  void CancelTrigger_Right(const CallbackContext& context);
  void StartedLMB(const CallbackContext& context);
  void CancelLMB(const CallbackContext& context);
  void StartedRMB(const CallbackContext& context);
  void CancelRMB(const CallbackContext& context);
  void StartedTouch0(const CallbackContext& context);
  void CancelTouch0(const CallbackContext& context);
  void StartedTouch1(const CallbackContext& context);
  void CancelTouch1(const CallbackContext& context);
  void StartedTouch2(const CallbackContext& context);
  void CancelTouch2(const CallbackContext& context);
  // Per-frame updaters while the control is held.
  void UpdateTrigger_Left();
  void UpdateTrigger_Right();
  void UpdateMousePosition();
  void UpdateTouch0();
  void UpdateTouch1();
  void UpdateTouch2();
  // Pointer ray casts at a screen position in pixels.
  bool IsTouchOverUIObject(engine::Vector2 position);
  bool IsTouchOverAlreadyHandledObject(engine::Vector2 position);
  // Bound by the scene to interface navigation and submit.
  void OnFirstNavigate(const CallbackContext& context);
  void OnFirstNavigateSubmit(const CallbackContext& context);

  // Camera work.
  void UpdateFollowObject(engine::GameObject* objAvatar);
  void autoRecenter();
  void ReconnectCamera(engine::GameObject* target);
  void DisconnectCamera();
  void UpdateRoomVisibility(engine::GameObject* objAvatar);
  void UpdateAutoPlay(engine::GameObject* objAvatar);
  void InitQualitySettings();
  void OnQualityChanged(int32_t level);

  static void ResetStatics();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Subscription tokens of the action handlers, for the disable step.
  struct Subscription {
    engine::InputAction* action;
    int started;
    int canceled;
  };
  std::vector<Subscription> subscriptions_;
  // The door list was found while the world scene was loaded.
  bool doorsFoundInLoadedScene_ = false;
};
