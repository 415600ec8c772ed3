#pragma once
// A camera rig that does not draw: it works out where a real camera should be and with what lens. A
// CameraBrain on the real camera picks the live rig (the highest priority among the enabled rigs on
// active objects; among equals the one enabled last) and lets it update once per frame.

#include <cstdint>

#include "platform/camera/LensSettings.h"
#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace engine {

class Transform;

// The pose and lens a rig hands to the brain.
struct CameraState {
  Vector3 position{0, 0, 0};
  Quaternion rotation = Quaternion::identity();
  LensSettings lens;
};

class VirtualCamera : public MonoBehaviour {
  VANTREL_TYPE(VirtualCamera, MonoBehaviour)

 public:
  // The live rig, or null when no rig is enabled on an active object.
  static VirtualCamera* live();

  int priority() const { return priority_; }
  void SetPriority(int priority) { priority_ = priority; }
  // What the rig aims at; null when unset or destroyed.
  Transform* lookAt() const { return lookAt_.get(); }
  void SetLookAt(Transform* target) { lookAt_ = target; }
  // What the rig moves with.
  Transform* follow() const { return follow_.get(); }
  void SetFollow(Transform* target) { follow_ = target; }
  LensSettings& lens() { return lens_; }
  const LensSettings& lens() const { return lens_; }
  void SetLens(const LensSettings& lens) { lens_ = lens; }

  // The result of the last update.
  const CameraState& state() const { return state_; }
  // Runs this frame's update unless it already ran this frame (two brains may share a live rig).
  void UpdateCameraState(float deltaTime);

  static void ResetStatics();

 protected:
  VirtualCamera() = default;
  void Awake() override;
  void OnEnable() override;
  // Works out the new state from the targets and the rig's settings.
  virtual CameraState ComputeState(float deltaTime) = 0;

 private:
  // Default priority; leaves room below for fallback rigs.
  static constexpr int kDefaultPriority = 10;
  static inline uint64_t activations_ = 0;

  int priority_ = kDefaultPriority;
  Ref<Transform> lookAt_;
  Ref<Transform> follow_;
  LensSettings lens_;
  CameraState state_;
  uint64_t activation_ = 0;  // order of the last enable, to break priority ties
  int lastUpdateFrame_ = -1;
};

}  // namespace engine
