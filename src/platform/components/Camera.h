#pragma once
// A perspective camera as data: lens, clip planes and the matrices built from them and the pose. The
// camera looks along its transform's forward (+z); its camera space looks down -z, as clip matrices
// expect.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Matrix4x4.h"

namespace engine {

class Camera final : public Behaviour {
  VANTREL_TYPE(Camera, Behaviour)

 public:
  Camera() = default;

  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main();
  // Every enabled camera on an active object, in object order.
  static std::vector<Camera*> allCameras();

  // Vertical, in degrees.
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  // Width over height: the screen's until set.
  float aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  // Back to following the screen.
  void ResetAspect() { aspect_.reset(); }
  float nearClipPlane() const { return nearClipPlane_; }
  void SetNearClipPlane(float distance) { nearClipPlane_ = distance; }
  float farClipPlane() const { return farClipPlane_; }
  void SetFarClipPlane(float distance) { farClipPlane_ = distance; }
  // Layers drawn, one bit per layer; all by default.
  int32_t cullingMask() const { return cullingMask_; }
  void SetCullingMask(int32_t mask) { cullingMask_ = mask; }

  Matrix4x4 projectionMatrix() const;
  // World to camera space: the inverse of the camera's position and rotation (its scale plays no part),
  // then z negated.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

  // A clone follows the screen when its original does.
  void CopyTo(Component& clone) const override;

 private:
  float fieldOfView_ = 60;
  std::optional<float> aspect_;
  float nearClipPlane_ = 0.3f;
  float farClipPlane_ = 1000;
  int32_t cullingMask_ = -1;
};

}  // namespace engine
