#pragma once
// Sits on the real camera's object and, each late update, lets the live rig update and then copies its
// pose into the object's transform and its lens into the Camera there (when one is). The rig's lens
// aspect is kept equal to the camera's, so rig code reads the shape of the output. A disabled brain
// leaves the camera where scripts put it.

#include "platform/core/Component.h"

namespace engine {

class VirtualCamera;

class CameraBrain final : public MonoBehaviour {
  VANTREL_TYPE(CameraBrain, MonoBehaviour)

 public:
  CameraBrain() = default;

  // The rig this brain drove in its last late update, or null.
  VirtualCamera* activeVirtualCamera() const { return active_.get(); }

 protected:
  void LateUpdate() override;

 private:
  Ref<VirtualCamera> active_;
};

}  // namespace engine
