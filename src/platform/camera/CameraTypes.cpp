/*
 * Requests the static type of each reflected camera record, then of the rig base, the free-look
 * rig and the brain; a new reflected camera type belongs in this list.
 */
#include "platform/camera/CameraTypes.h"

#include "platform/camera/AxisState.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/camera/FreeLookSettings.h"
#include "platform/camera/LensSettings.h"
#include "platform/camera/VirtualCamera.h"

namespace engine {

void RegisterCameraTypes() {
  LensSettings::StaticType();
  AxisState::StaticType();
  Orbit::StaticType();
  RecenterSettings::StaticType();
  VirtualCamera::StaticType();
  FreeLookCamera::StaticType();
  CameraBrain::StaticType();
}

}  // namespace engine
