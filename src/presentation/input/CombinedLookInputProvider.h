#pragma once
// The orbit camera's look input: mixes a stick, the mouse and one touch into the change of an orbit axis
// for the current frame. Mouse and touch deltas count in lengths of the shorter screen side (touch also
// scaled by the screen density), the stick is integrated over the frame time, and the result is clamped
// to the largest turn rate. The client behaviour sets and clears the three sources at run time.

#include "platform/camera/IInputAxisProvider.h"
#include "platform/core/Component.h"
#include "presentation/input/InputActionReference.h"

class CombinedLookInputProvider : public engine::MonoBehaviour, public engine::IInputAxisProvider {
  VANTREL_TYPE(CombinedLookInputProvider, engine::MonoBehaviour)

 public:
  InputActionReference XYAxis_Stick;
  InputActionReference XYAxis_Mouse;
  InputActionReference XYAxis_Touch;
  // Axis units per second at full stick deflection.
  float SensitivityStickX = 150;
  float SensitivityStickY = 1.5f;
  // Axis units per screen-size of movement.
  float SensitivityMouseX = 500;
  float SensitivityMouseY = 5;
  float SensitivityTouchX = 350;
  float SensitivityTouchY = 3;
  // Largest change per second.
  float MaxSpeedX = 360;
  float MaxSpeedY = 3;
  // Optional third axis, answered as the action's float value.
  InputActionReference ZAxis;

  float GetAxisValue(int axis) override;
};
