#pragma once
// An input device: a tree of controls under a layout name ("Keyboard", "Gamepad") that binding paths
// match as "<Layout>". Devices live in the input system; their state changes only while the system
// applies queued input at the start of a frame.

#include <string>

#include "platform/input/InputControl.h"

namespace engine {

class InputDevice : public InputControl {
 public:
  InputDevice(std::string layout, std::string name);

  const std::string& layout() const { return layout_; }
  int deviceId() const { return deviceId_; }
  bool added() const { return deviceId_ != 0; }

  // The control at a path relative to this device ("leftStick/up"), or null.
  InputControl* FindControl(const std::string& relativePath) const;

 protected:
  friend class InputSystem;
  // Called at the start of every input update, before queued input is applied (deltas go back to 0).
  virtual void BeginUpdate() {}
  virtual void MakeCurrent() {}
  virtual void Removed() {}

 private:
  std::string layout_;
  int deviceId_ = 0;
};

}  // namespace engine
