// The camera half of the client behaviour: which rig is live, the follow proxy, free flight, heading
// recentering on phones, the field of view per screen orientation and the graphics quality choice.
#include <algorithm>
#include <cmath>

#include "events/RagDoll.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Keyboard.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/services/Application.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/QualitySettings.h"
#include "platform/ui/Dropdown.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"

namespace {

// The proxy closes this share of its remaining distance per second of frame time.
constexpr float kGlideRate = 5;
// Closer than this (squared) counts as arrived, so the glide stops writing the transform.
constexpr float kGlideArrivedSqr = 1e-10f;
// Rotations this aligned (quaternion dot product) count as arrived.
constexpr float kGlideArrivedDot = 0.999999f;
// Free-flight climb and descent speed, units per second.
constexpr float kFreeCamClimbSpeed = 10;
// Degrees of pitch per unit of the look provider's vertical axis.
constexpr float kFreeCamPitchGain = -50;
// Largest pitch turn per frame, degrees: a fast flick must not flip the view over.
constexpr float kFreeCamMaxPitchStep = 15;
// The move stick counts as pushed beyond this deflection on either axis.
constexpr float kRecenterStickThreshold = 0.75f;

// At 60 frames per second this is 5/60, about 0.083 of the remaining way. The cap at 1 keeps a
// frame longer than 0.2 s from overshooting the target, and unscaled time lets the glide go on
// while the game clock stands still.
float GlideFactor() { return std::min(1.0f, kGlideRate * engine::Time::unscaledDeltaTime()); }

void GlidePosition(engine::Transform& p, const engine::Vector3& q) {
  const engine::Vector3 from = p.position();
  // Covering a share of what is left never quite arrives by itself, so the glide ends once the gap
  // is under 0.00001 units.
  if ((q - from).sqrMagnitude() < kGlideArrivedSqr) return;
  p.SetPosition(from + (q - from) * GlideFactor());
}

void GlideRotation(engine::Transform& r, const engine::Quaternion& s) {
  const engine::Quaternion from = r.rotation();
  // The dot product is the cosine of half the angle between the rotations, so the limit amounts to
  // roughly 0.16 degrees.
  if (engine::Quaternion::Dot(from, s) > kGlideArrivedDot) return;
  r.SetRotation(engine::Quaternion::Slerp(from, s, GlideFactor()));
}

// Where the camera should look for an avatar: its falling body when it carries a ragdoll.
engine::Vector3 TargetPosition(const engine::GameObject& avatar) {
  const auto* ragdoll = avatar.GetComponent<VantrelSync::RagDoll>();
  if (ragdoll && ragdoll->root) return ragdoll->root->transform()->position();
  return avatar.transform()->position();
}

engine::Transform* TransformOf(engine::GameObject* object) { return object ? object->transform() : nullptr; }

CombinedLookInputProvider* ProviderOn(engine::GameObject* object) {
  return object ? object->GetComponent<CombinedLookInputProvider>() : nullptr;
}

// The vertical angle whose view is `aspect` times as wide as `vertical` degrees is high.
float WidenedFOV(float vertical, float aspect) {
  // What scales with the aspect is the tangent of the half angle, not the angle. For 40 degrees
  // and an aspect of 2, tan 20 is 0.364, doubled 0.728, whose arctangent is 36.05, which gives
  // 72.1 degrees and not 80.
  const float halfRadians = vertical * 0.5f * engine::Mathf::Deg2Rad;
  return 2 * engine::Mathf::Atan(engine::Mathf::Tan(halfRadians) * aspect) * engine::Mathf::Rad2Deg;
}

bool KeyHeld(engine::Key key) {
  const engine::Keyboard* keyboard = engine::Keyboard::current();
  return keyboard && keyboard->key(key).isPressed();
}

}  // namespace

void ClientBehaviour::Start() {
  ClientCore::Start();

  // Made ahead of the return below, so later instances own a proxy too. UpdateFollowObject moves
  // it, and the cameras watch it in place of an avatar that is dead or spectated.
  engine::GameObject* proxy = engine::GameObject::Create("DeathFollowObject");
  proxy->transform()->SetParent(transform());
  deathFollowObj = proxy;

  // Other instances skip the camera lookups, so code that uses these fields has to cope with null.
  if (!isFirstInstance()) return;

  FLcam = objCamera ? objCamera->GetComponent<engine::FreeLookCamera>() : nullptr;
  FLcamSpectator = objCameraSpectator ? objCameraSpectator->GetComponent<engine::FreeLookCamera>() : nullptr;
  brain = objCamera ? objCamera->GetComponent<engine::CameraBrain>() : nullptr;
  if (brain) brain->SetEnabled(true);
  brainSpectator = objCameraSpectator ? objCameraSpectator->GetComponent<engine::CameraBrain>() : nullptr;

  InitQualitySettings();
}

void ClientBehaviour::InitQualitySettings() {
  auto* dropdown = dropdownGraphicsQuality ? dropdownGraphicsQuality->GetComponent<engine::Dropdown>() : nullptr;
  if (!dropdown) return;
  // With one level for both ends there is nothing to choose, so the control and its label
  // disappear.
  if (qualityLevelBestPerformance == qualityLevelBestVisuals) {
    dropdownGraphicsQuality->SetActive(false);
    if (labelGraphicsQuality) labelGraphicsQuality->SetActive(false);
    return;
  }
  // Placeholder items from the scene would shift the indices the levels are derived from.
  dropdown->ClearOptions();
  dropdown->AddOptions({"Performance", "Quality"});
  // Items count from the best-performance level: if that is level 1 and level 2 is active, item 1
  // is shown. OnQualityChanged adds the same offset back.
  dropdown->SetValue(engine::QualitySettings::GetQualityLevel() - qualityLevelBestPerformance);
  dropdown->RefreshShownValue();
}

void ClientBehaviour::OnQualityChanged(int32_t level) {
  const int32_t target = level + qualityLevelBestPerformance;
  // A notification that names the active level neither reapplies it nor writes the preferences.
  if (target == engine::QualitySettings::GetQualityLevel()) return;
  engine::QualitySettings::SetQualityLevel(target, true);
  // The absolute level is stored, not the dropdown index.
  engine::PlayerPrefs::SetInt("GraphicsQualityLevel", target);
  engine::PlayerPrefs::Save();
  HUDUI* hud = HUDUI::instance;
  if (!hud || !devMode) return;
  if (hud->demoStats) hud->demoStats->SetActive(true);
  hud->demoStatsEnabled = true;
}

void ClientBehaviour::UpdateCameraTracking(engine::GameObject* objAvatar, engine::GameObject*) {
  if (isFirstInstance()) {
    swarmFollowAvatar = clientState ? clientState->objAvatar.get() : nullptr;
    UpdateFollowObject(objAvatar);
  }
  if (engine::Application::isMobilePlatform()) autoRecenter();
  if (isFirstInstance() && SceneState::loadedScene && ArenaCulling) UpdateRoomVisibility(objAvatar);
}

// Picks the rig from the interface mode: the main camera on the avatar while alive, the main
// camera on the proxy while dead, the spectator camera otherwise. Switching toggles the player
// controls, so it is done when the rig or its target is wrong and not on every frame.
void ClientBehaviour::UpdateFollowObject(engine::GameObject* objAvatar) {
  // Automatic play keeps the main camera whatever the mode, and the proxy is not moved.
  if (autoPlay) {
    if (cameraDisconnected) ReconnectCamera(objAvatar);
    return;
  }
  if (!clientState || !deathFollowObj) return;
  engine::Transform* proxy = deathFollowObj->transform();
  const engine::Transform* avatarTransform = TransformOf(objAvatar);
  const engine::Transform* mainLookAt = FLcam ? FLcam->lookAt() : nullptr;

  switch (clientState->clientUIMode()) {
    case ClientUIMode::Alive:
      if (!objAvatar) return;
      // Keeping the proxy on the living avatar means that, at death, the camera changes target
      // without a jump and the glide starts where the avatar last stood.
      proxy->SetPosition(avatarTransform->position());
      // Comparing the target also catches a respawn, when the camera still watches the proxy or an
      // earlier avatar.
      if (cameraDisconnected || mainLookAt != avatarTransform) ReconnectCamera(objAvatar);
      return;
    case ClientUIMode::Dead:
      if (!objAvatar) return;
      if (cameraDisconnected || mainLookAt != proxy) ReconnectCamera(deathFollowObj);
      GlidePosition(*proxy, TargetPosition(*objAvatar));
      return;
    default: break;
  }

  if (clientState->avatarID != -1 && objAvatar) {
    GlidePosition(*proxy, TargetPosition(*objAvatar));
    GlideRotation(*proxy, avatarTransform->rotation());
    if (!cameraDisconnected) DisconnectCamera();
    // Needed although DisconnectCamera enables it too: the branch below may have turned the brain
    // off while the spectator camera stayed live.
    if (brainSpectator) brainSpectator->SetEnabled(true);
    return;
  }

  if (!cameraDisconnected) DisconnectCamera();
  // With nobody to follow, the brain is off and the flight code below writes the transform itself.
  if (brainSpectator) brainSpectator->SetEnabled(false);
  if (!devMode || !objCameraSpectator) return;

  // Free flight: walk on the ground plane along the view, climb with E, sink with Q, turn with the look input.
  engine::Transform* flyer = objCameraSpectator->transform();
  const engine::Vector3 view = flyer->forward();
  // Flattened and normalised, so that looking down does not slow the walk: a view of (0, -0.8,
  // 0.6) still gives the full forward (0, 0, 1).
  const engine::Vector2 f = engine::Vector2(view.x, view.z).normalized();
  const engine::Vector3 forward(f.x, 0, f.y);
  const engine::Vector3 right = engine::Vector3::Cross(engine::Vector3::up(), forward);
  const engine::Vector2 movement = clientState->inputState.movement;
  engine::Vector3 v = (forward * movement.y + right * movement.x) * FreeCamSpeed;
  // Both ground vectors are level, so v.y is 0 until a key sets it. E wins when both keys are
  // held.
  if (KeyHeld(engine::Key::E))
    v.y = kFreeCamClimbSpeed;
  else if (KeyHeld(engine::Key::Q))
    v.y = -kFreeCamClimbSpeed;
  flyer->SetPosition(flyer->position() + v * engine::Time::unscaledDeltaTime());

  CombinedLookInputProvider* look = ProviderOn(objCameraSpectator);
  const float yaw = look ? look->GetAxisValue(0) : 0;
  const float pitch = look ? look->GetAxisValue(1) : 0;
  // Yaw turns about the world's up axis and is multiplied from the left, pitch turns about the
  // camera's own right axis and is multiplied from the right. Keeping them apart this way stops
  // the horizon from tilting.
  flyer->SetRotation(engine::Quaternion::AngleAxis(yaw, engine::Vector3::up()) * flyer->rotation());
  // An axis value of 0.1 turns by -5 degrees; 0.4 would give -20 and is held at -15.
  const float pitchStep = engine::Mathf::Clamp(kFreeCamPitchGain * pitch, -kFreeCamMaxPitchStep, kFreeCamMaxPitchStep);
  flyer->SetLocalRotation(flyer->localRotation() * engine::Quaternion::AngleAxis(pitchStep, engine::Vector3::right()));
}

// The order matters: DisablePlayerControls clears the look sources of the provider still in
// wsInputProvider, and EnablePlayerControls fills those of the new one. Changing wsInputProvider
// before the first call would leave the outgoing camera's provider wired to the input.
void ClientBehaviour::ReconnectCamera(engine::GameObject* target) {
  DisablePlayerControls();
  if (objCameraSpectator) objCameraSpectator->SetActive(false);
  if (brain) brain->SetEnabled(true);
  if (FLcam) {
    FLcam->SetLookAt(TransformOf(target));
    FLcam->SetFollow(TransformOf(target));
  }
  if (objCamera) objCamera->SetActive(true);
  cameraDisconnected = false;
  if (clientState) clientState->SetClientCamera(objCamera);
  wsInputProvider = ProviderOn(objCamera);
  EnablePlayerControls();
}

// Counterpart of ReconnectCamera with the same bracket of disabling and enabling controls. The
// spectator rig gets the proxy as its target before its camera object is activated.
void ClientBehaviour::DisconnectCamera() {
  DisablePlayerControls();
  if (objCamera) objCamera->SetActive(false);
  cameraDisconnected = true;
  if (brainSpectator) brainSpectator->SetEnabled(true);
  if (FLcamSpectator) {
    FLcamSpectator->SetLookAt(TransformOf(deathFollowObj));
    FLcamSpectator->SetFollow(TransformOf(deathFollowObj));
  }
  if (objCameraSpectator) objCameraSpectator->SetActive(true);
  if (clientState) clientState->SetClientCamera(objCameraSpectator);
  wsInputProvider = ProviderOn(objCameraSpectator);
  EnablePlayerControls();
}

void ClientBehaviour::autoRecenter() {
  if (!FLcam) return;
  const auto moveAction = move.lock();
  const engine::Vector2 stick = moveAction ? moveAction->ReadValue<engine::Vector2>() : engine::Vector2();
  // The larger axis decides, not the length: (0.8, 0) counts as pushed, (0.6, 0.6) does not,
  // although it is 0.85 long.
  const bool pushed = std::max(std::fabs(stick.x), std::fabs(stick.y)) > kRecenterStickThreshold;
  bool touchTurning = false;
  if (wsInputProvider) {
    const auto touch = wsInputProvider->XYAxis_Touch.lock();
    touchTurning = touch && touch->ReadValue<engine::Vector2>() != engine::Vector2(0, 0);
  }
  // Written on each call that finds a rig, so letting go of the stick or dragging to look stops
  // the recentering at once.
  FLcam->recenterToTargetHeading().enabled = pushed && !touchTurning;
}

// Sets the lenses of both rigs for the orientation and returns the angle of the camera in use, or
// -1 when there is no main rig.
float ClientBehaviour::GetFOVForOrientation(engine::ScreenOrientation orientation) {
  if (!FLcam) return -1;
  // Zero means not yet remembered. The landscape angle has to be read before the first write
  // below, or a later call would widen an angle that is already widened.
  if (vFOVLandscape == 0) vFOVLandscape = FLcam->lens().fieldOfView;
  if (vFOVLandscapeSpectator == 0 && FLcamSpectator) vFOVLandscapeSpectator = FLcamSpectator->lens().fieldOfView;

  const bool portrait = orientation == engine::ScreenOrientation::Portrait ||
                        orientation == engine::ScreenOrientation::PortraitUpsideDown;
  if (portrait) {
    // The portrait view keeps the landscape view's horizontal angle as its vertical one.
    float a = FLcam->lens().aspect;
    // The lens may report the ratio of the upright screen; 0.5 becomes 2, so the angle is widened
    // and not narrowed.
    if (a < 1) a = 1 / a;
    FLcam->lens().fieldOfView = WidenedFOV(vFOVLandscape, a);
    if (FLcamSpectator) FLcamSpectator->lens().fieldOfView = WidenedFOV(vFOVLandscapeSpectator, a);
  } else {
    FLcam->lens().fieldOfView = vFOVLandscape;
    if (FLcamSpectator) FLcamSpectator->lens().fieldOfView = vFOVLandscapeSpectator;
  }

  if (objCameraSpectator && objCameraSpectator->activeInHierarchy() && FLcamSpectator)
    return FLcamSpectator->lens().fieldOfView;
  return FLcam->lens().fieldOfView;
}
