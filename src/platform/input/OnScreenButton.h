#pragma once
// An on-screen button: pressed while a pointer is down on it, driving a button control.

#include "platform/input/OnScreenControl.h"

namespace engine {

class OnScreenButton final : public OnScreenControl {
  VANTREL_TYPE(OnScreenButton, OnScreenControl)

 public:
  OnScreenButton() = default;

  // Pointer notifications from the interface's event system.
  void OnPointerDown() { SendValueToControl(1.0f); }
  void OnPointerUp() { SendValueToControl(0.0f); }
};

}  // namespace engine
