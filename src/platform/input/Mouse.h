#pragma once
// The mouse: position in screen pixels, the movement and scrolling of the current frame, buttons.

#include "platform/input/InputDevice.h"

namespace engine {

enum class MouseButton { Left, Right, Middle, Forward, Back };

class Mouse final : public InputDevice {
 public:
  Mouse();
  static Mouse* current() { return current_; }

  Vector2Control& position() const { return *position_; }
  // Movement since the previous frame; 0 when the mouse did not move.
  Vector2Control& delta() const { return *delta_; }
  Vector2Control& scroll() const { return *scroll_; }
  ButtonControl& leftButton() const { return *left_; }
  ButtonControl& rightButton() const { return *right_; }
  ButtonControl& middleButton() const { return *middle_; }
  ButtonControl& forwardButton() const { return *forward_; }
  ButtonControl& backButton() const { return *back_; }
  ButtonControl& button(MouseButton b) const;

  // Injection. A move sets the position and adds to this frame's delta.
  void QueueMove(const Vector2& position);
  void QueueButton(MouseButton b, bool down);
  void QueueScroll(const Vector2& amount);

 private:
  void BeginUpdate() override;
  void MakeCurrent() override { current_ = this; }
  void Removed() override {
    if (current_ == this) current_ = nullptr;
  }

  static inline Mouse* current_ = nullptr;
  Vector2Control* position_;
  Vector2Control* delta_;
  Vector2Control* scroll_;
  ButtonControl* left_;
  ButtonControl* right_;
  ButtonControl* middle_;
  ButtonControl* forward_;
  ButtonControl* back_;
};

}  // namespace engine
