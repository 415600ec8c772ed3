/*
 * Looks up enabled cameras and builds the view and projection matrices. Nothing is cached: each
 * call reads the current lens, pose and, unless an aspect was set, screen size.
 */
#include "platform/components/Camera.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Screen.h"

namespace engine {

Camera* Camera::main() {
  if (!Engine::exists()) return nullptr;
  for (Camera* camera : FindObjectsOfType<Camera>())
    if (camera->enabled() && camera->CompareTag("MainCamera")) return camera;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> cameras;
  if (!Engine::exists()) return cameras;
  for (Camera* camera : FindObjectsOfType<Camera>())
    if (camera->enabled()) cameras.push_back(camera);
  return cameras;
}

float Camera::aspect() const {
  if (aspect_) return *aspect_;
  // Converting before the division keeps the fraction: 1920 by 1080 gives about 1.78.
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Matrix4x4 Camera::projectionMatrix() const {
  return Matrix4x4::Perspective(fieldOfView_, aspect(), nearClipPlane_, farClipPlane_);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform* t = transform();
  const Matrix4x4 flipZ = Matrix4x4::Scale({1, 1, -1});
  if (!t) return flipZ;
  // The inverse applies first, then the flip. For an unrotated camera at the origin, the point (0,
  // 0, 5) becomes (0, 0, -5).
  return flipZ * Matrix4x4::TRS(t->position(), t->rotation(), {1, 1, 1}).inverse();
}

void Camera::CopyTo(Component& clone) const {
  Behaviour::CopyTo(clone);
  // Copies the optional itself, not the result of aspect(), so an unset aspect stays unset. The
  // clone must really be a Camera for this cast.
  static_cast<Camera&>(clone).aspect_ = aspect_;
}

VANTREL_REFLECT(Camera) {
  type.Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView);
  type.Property("aspect", &Camera::aspect, &Camera::SetAspect);
  type.Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane);
  type.Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane);
  type.Property("cullingMask", &Camera::cullingMask, &Camera::SetCullingMask);
  type.Method("ResetAspect", &Camera::ResetAspect);
  type.StaticProperty("main", &Camera::main);
}

}  // namespace engine
