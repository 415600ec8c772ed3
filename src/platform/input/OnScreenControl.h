#pragma once
// Base of the on-screen controls (a stick, a button): interface pieces that act as a device control.
// Each drives the control at `controlPath` ("<Gamepad>/leftStick") of a device shared by every
// on-screen control of that layout, so the game's ordinary bindings see the touches. The device is
// added when the first such control is enabled and removed when the last one is disabled.

#include <string>

#include "platform/core/Component.h"
#include "platform/math/Vector2.h"

namespace engine {

class InputControl;
class InputDevice;

class OnScreenControl : public MonoBehaviour {
  VANTREL_TYPE(OnScreenControl, MonoBehaviour)

 public:
  const std::string& controlPath() const { return controlPath_; }
  // Takes effect the next time the control is enabled.
  void SetControlPath(std::string path) { controlPath_ = std::move(path); }
  // The driven control while enabled; null when the path names none.
  InputControl* control() const { return DeviceAlive() ? control_ : nullptr; }

  static void ResetStatics();

 protected:
  OnScreenControl() = default;
  void OnEnable() override;
  void OnDisable() override;
  // Queued: the bindings see the value at the next input update.
  void SendValueToControl(float value);
  void SendValueToControl(const Vector2& value);

 private:
  // The device may be removed behind this control's back (a reset of the input system).
  bool DeviceAlive() const;

  std::string controlPath_;
  InputDevice* device_ = nullptr;
  int deviceId_ = 0;
  InputControl* control_ = nullptr;
};

}  // namespace engine
