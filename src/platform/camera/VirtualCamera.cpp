/*
 * Selects the live camera rig and refreshes rigs at most once per frame. OnEnable stamps each rig
 * with a rising number, which live() compares when priorities are equal.
 */
#include "platform/camera/VirtualCamera.h"

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Screen.h"

namespace engine {

VirtualCamera* VirtualCamera::live() {
  if (!Engine::exists()) return nullptr;
  VirtualCamera* live = nullptr;
  for (VirtualCamera* rig : FindObjectsOfType<VirtualCamera>()) {
    if (!rig->enabled()) continue;
    // With priorities 10, 10, 5 and activations 1, 2, 3, the second rig wins: activation counts
    // only between equal priorities.
    if (!live || rig->priority_ > live->priority_ ||
        (rig->priority_ == live->priority_ && rig->activation_ > live->activation_))
      live = rig;
  }
  return live;
}

void VirtualCamera::UpdateCameraState(float deltaTime) {
  if (lastUpdateFrame_ == Time::frameCount()) return;
  // The frame is recorded before computing, so a repeated call in the same frame returns early and
  // its deltaTime is not applied twice.
  lastUpdateFrame_ = Time::frameCount();
  state_ = ComputeState(deltaTime);
  // The rig's own transform follows the result, so a rig without targets finds its last pose there
  // next frame.
  transform()->SetPositionAndRotation(state_.position, state_.rotation);
}

void VirtualCamera::ResetStatics() { activations_ = 0; }

void VirtualCamera::Awake() {
  // The aspect is settled before the lens is copied into the state below. The casts avoid integer
  // division, which would turn 1920 by 1080 into 1.
  if (lens_.aspect <= 0) lens_.aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
  state_.position = transform()->position();
  state_.rotation = transform()->rotation();
  state_.lens = lens_;
}

void VirtualCamera::OnEnable() { activation_ = ++activations_; }

// The lens record is handed out as the rig's own so content edits it in place; writing one copies it.
VANTREL_REFLECT(VirtualCamera) {
  type.Property("priority", &VirtualCamera::priority, &VirtualCamera::SetPriority);
  type.Property("lookAt", &VirtualCamera::lookAt, &VirtualCamera::SetLookAt);
  type.Property("follow", &VirtualCamera::follow, &VirtualCamera::SetFollow);
  type.Property(
      "lens", [](VirtualCamera& c) { return &c.lens(); },
      [](VirtualCamera& c, LensSettings* v) {
        if (v) c.SetLens(*v);
      });
  type.StaticProperty("live", &VirtualCamera::live);
}

}  // namespace engine
