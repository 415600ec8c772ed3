#pragma once
// An on-screen stick: sits on the knob; a press and drag moves the knob up to movementRange from where
// it rests and drives the stick control with the offset divided by the range (each axis -1..1).
// Pointer positions are screen pixels; the knob moves by the same amount in its parent's units.

#include "platform/input/OnScreenControl.h"

namespace engine {

class OnScreenStick final : public OnScreenControl {
  VANTREL_TYPE(OnScreenStick, OnScreenControl)

 public:
  // The thumb travel of phone sticks, in interface units.
  static constexpr float kDefaultMovementRange = 50;

  OnScreenStick() = default;

  float movementRange() const { return movementRange_; }
  void SetMovementRange(float range) { movementRange_ = range; }

  // Pointer notifications from the interface's event system.
  void OnPointerDown(const Vector2& screenPosition);
  void OnDrag(const Vector2& screenPosition);
  void OnPointerUp();

 protected:
  void Start() override;

 private:
  Vector2 KnobPosition() const;
  void PlaceKnob(const Vector2& position);

  float movementRange_ = kDefaultMovementRange;
  Vector2 startPosition_;
  Vector2 pointerDownPosition_;
  bool dragging_ = false;
};

}  // namespace engine
