/*
 * Drives the real camera from the live rig. Each late update it picks the rig, gives it the
 * output's aspect, lets it update, then copies the resulting pose and lens out.
 */
#include "platform/camera/CameraBrain.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/components/Camera.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Screen.h"

namespace engine {

void CameraBrain::LateUpdate() {
  VirtualCamera* rig = VirtualCamera::live();
  // Stored before the null check, so activeVirtualCamera turns null once no rig is live.
  active_ = rig;
  if (!rig) return;
  Camera* camera = GetComponent<Camera>();
  // Must precede the update, because the rig may copy its lens into the new state there.
  rig->lens().aspect =
      camera ? camera->aspect() : static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
  rig->UpdateCameraState(Time::deltaTime());
  const CameraState& state = rig->state();
  transform()->SetPositionAndRotation(state.position, state.rotation);
  if (!camera) return;
  camera->SetFieldOfView(state.lens.fieldOfView);
  camera->SetNearClipPlane(state.lens.nearClipPlane);
  camera->SetFarClipPlane(state.lens.farClipPlane);
}

VANTREL_REFLECT(CameraBrain) { type.Property("activeVirtualCamera", &CameraBrain::activeVirtualCamera); }

}  // namespace engine
