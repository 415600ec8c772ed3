#pragma once
// The touch screen: a fixed set of touch slots ("touch0".."touch9") and the primary touch, the one
// that began while no other finger was down; it stays primary until it lifts. A finger keeps its slot
// from press to release; an ended touch reads Ended for one frame and frees its slot at the next.

#include <array>

#include "platform/input/InputDevice.h"

namespace engine {

enum class TouchPhase { None, Began, Moved, Ended, Canceled, Stationary };

class TouchControl final : public InputControl {
 public:
  TouchControl(std::string name, InputControl* parent, InputDevice* device);
  bool isVector() const override { return true; }
  Vector2 ReadVector2() const override { return position_->ReadVector2(); }

  ButtonControl& press() const { return *press_; }
  Vector2Control& position() const { return *position_; }
  // Movement since the previous frame.
  Vector2Control& delta() const { return *delta_; }
  Vector2Control& startPosition() const { return *startPosition_; }
  int touchId() const { return static_cast<int>(touchId_->value()); }
  TouchPhase phase() const { return static_cast<TouchPhase>(static_cast<int>(phase_->value())); }
  // Began, Moved or Stationary.
  bool isInProgress() const;

 private:
  friend class Touchscreen;
  void SetPhase(TouchPhase phase) { phase_->Write(static_cast<float>(phase)); }
  void CopyFrom(const TouchControl& other);

  ButtonControl* press_;
  Vector2Control* position_;
  Vector2Control* delta_;
  Vector2Control* startPosition_;
  AxisControl* touchId_;
  AxisControl* phase_;
};

class Touchscreen final : public InputDevice {
 public:
  // Ten fingers, as phones report at most.
  static constexpr int kTouchCount = 10;

  Touchscreen();
  static Touchscreen* current() { return current_; }

  TouchControl& primaryTouch() const { return *primary_; }
  TouchControl& touch(int index) const { return *touches_.at(static_cast<size_t>(index)); }
  const std::array<TouchControl*, kTouchCount>& touches() const { return touches_; }

  // Injection: a finger (any id but 0) begins, moves or lifts at a screen position. A Began with every
  // slot taken, or a move of a finger that is not down, is dropped.
  void QueueTouch(int touchId, TouchPhase phase, const Vector2& position);

 private:
  void BeginUpdate() override;
  void MakeCurrent() override { current_ = this; }
  void Removed() override {
    if (current_ == this) current_ = nullptr;
  }
  void Apply(int touchId, TouchPhase phase, const Vector2& position);
  TouchControl* SlotOf(int touchId) const;

  static inline Touchscreen* current_ = nullptr;
  TouchControl* primary_;
  std::array<TouchControl*, kTouchCount> touches_{};
  int primarySlot_ = -1;
};

}  // namespace engine
