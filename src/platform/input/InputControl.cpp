/*
 * Passes written values down the control tree and derives button edges and direction vectors from
 * the leaves. A stick forwards one vector to its axes and its direction buttons. Each button
 * compares its state before and after a write and stamps a change with the input system's update
 * count. Edge queries compare that stamp with the current count, so edges expire without being
 * cleared.
 */
#include "platform/input/InputControl.h"

#include <algorithm>
#include <cmath>

#include "platform/input/InputDevice.h"
#include "platform/input/InputSystem.h"

namespace engine {

InputControl::InputControl(std::string name, InputControl* parent, InputDevice* device)
    : name_(std::move(name)), parent_(parent), device_(device) {}

std::string InputControl::path() const {
  std::string own = "/" + name_;
  return parent_ ? parent_->path() + own : own;
}

// Takes the absolute value so that an axis at -0.8 counts as actuated by 0.8.
float InputControl::magnitude() const { return isVector() ? ReadVector2().magnitude() : std::fabs(ReadFloat()); }

// By default a write is dropped, so a float written to a stick or d-pad changes nothing.
void InputControl::Write(float /*value*/) {}
void InputControl::Write(const Vector2& /*value*/) {}

void ButtonControl::Write(float value) {
  // The old state must be read before the value is overwritten. With a press point of 0.5, going
  // from 0.2 to 0.7 stamps a press, while 0.7 to 0.9 stamps nothing.
  const bool was = isPressed();
  AxisControl::Write(value);
  const bool now = isPressed();
  if (!was && now) pressedUpdate_ = InputSystem::updateCount();
  if (was && !now) releasedUpdate_ = InputSystem::updateCount();
}

bool ButtonControl::wasPressedThisFrame() const { return pressedUpdate_ == InputSystem::updateCount(); }
bool ButtonControl::wasReleasedThisFrame() const { return releasedUpdate_ == InputSystem::updateCount(); }

Vector2Control::Vector2Control(std::string name, InputControl* parent, InputDevice* device)
    : InputControl(std::move(name), parent, device), x_(AddChild<AxisControl>("x")), y_(AddChild<AxisControl>("y")) {}

void Vector2Control::Write(const Vector2& value) {
  x_->Write(value.x);
  y_->Write(value.y);
}

StickControl::StickControl(std::string name, InputControl* parent, InputDevice* device)
    : Vector2Control(std::move(name), parent, device),
      up_(AddChild<ButtonControl>("up")),
      down_(AddChild<ButtonControl>("down")),
      left_(AddChild<ButtonControl>("left")),
      right_(AddChild<ButtonControl>("right")) {}

void StickControl::Write(const Vector2& value) {
  Vector2Control::Write(value);
  // Each direction gets only its own half of the axis: (-0.6, 0.3) gives left 0.6, which is
  // pressed, up 0.3, which is not, and zero for right and down, releasing them.
  up_->Write(std::max(0.0f, value.y));
  down_->Write(std::max(0.0f, -value.y));
  left_->Write(std::max(0.0f, -value.x));
  right_->Write(std::max(0.0f, value.x));
}

DpadControl::DpadControl(std::string name, InputControl* parent, InputDevice* device)
    : InputControl(std::move(name), parent, device),
      up_(AddChild<ButtonControl>("up")),
      down_(AddChild<ButtonControl>("down")),
      left_(AddChild<ButtonControl>("left")),
      right_(AddChild<ButtonControl>("right")) {}

Vector2 DpadControl::ReadVector2() const {
  const auto on = [](const ButtonControl& b) { return b.isPressed() ? 1.0f : 0.0f; };
  // Opposite buttons cancel out. Up and right together give (1, 1), normalized to about (0.71,
  // 0.71), so diagonals are no longer than straight directions.
  Vector2 v(on(*right_) - on(*left_), on(*up_) - on(*down_));
  return v.normalized();
}

void DpadControl::Write(const Vector2& value) {
  // Each axis is tested separately and becomes fully on or off: (0.3, 0.9) presses only up and
  // reads back as (0, 1).
  const float press = ButtonControl::kDefaultPressPoint;
  up_->Write(value.y >= press ? 1.0f : 0.0f);
  down_->Write(value.y <= -press ? 1.0f : 0.0f);
  left_->Write(value.x <= -press ? 1.0f : 0.0f);
  right_->Write(value.x >= press ? 1.0f : 0.0f);
}

}  // namespace engine
