/*
 * Creates the mouse's controls and injects moves, buttons and scrolling as queued changes. Delta
 * and scroll add up over the changes of one update and are zeroed at the start of the next, while
 * position and buttons keep their last value.
 */
#include "platform/input/Mouse.h"

#include "platform/input/InputSystem.h"

namespace engine {

Mouse::Mouse()
    : InputDevice("Mouse", "Mouse"),
      position_(AddChild<Vector2Control>("position")),
      delta_(AddChild<Vector2Control>("delta")),
      scroll_(AddChild<Vector2Control>("scroll")),
      left_(AddChild<ButtonControl>("leftButton")),
      right_(AddChild<ButtonControl>("rightButton")),
      middle_(AddChild<ButtonControl>("middleButton")),
      forward_(AddChild<ButtonControl>("forwardButton")),
      back_(AddChild<ButtonControl>("backButton")) {}

ButtonControl& Mouse::button(MouseButton b) const {
  switch (b) {
    case MouseButton::Left: return *left_;
    case MouseButton::Right: return *right_;
    case MouseButton::Middle: return *middle_;
    case MouseButton::Forward: return *forward_;
    case MouseButton::Back: break;
  }
  return *back_;
}

void Mouse::BeginUpdate() {
  delta_->Write(Vector2::zero());
  scroll_->Write(Vector2::zero());
}

void Mouse::QueueMove(const Vector2& to) {
  InputSystem::QueueChange(*this, [this, to] {
    // Worked out when the change is applied and before the position is overwritten: from x = 10,
    // moves to 15 and 18 in one update give a delta of 5, then 8.
    delta_->Write(delta_->ReadVector2() + (to - position_->ReadVector2()));
    position_->Write(to);
  });
}

void Mouse::QueueButton(MouseButton b, bool down) { InputSystem::QueueValue(button(b), down ? 1.0f : 0.0f); }

void Mouse::QueueScroll(const Vector2& amount) {
  InputSystem::QueueChange(*this, [this, amount] { scroll_->Write(scroll_->ReadVector2() + amount); });
}

}  // namespace engine
