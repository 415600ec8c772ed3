/*
 * Tracks fingers in ten fixed slots and mirrors one of them into the primary touch. QueueTouch
 * defers each event to Apply, which finds or claims a slot and updates it. BeginUpdate ages what
 * the last frame left: phases settle, finished touches free their slots and deltas return to zero.
 * Both end by copying the slot at primarySlot_ into primary_, so the copy must follow every slot
 * change.
 */
#include "platform/input/Touchscreen.h"

#include <string>

#include "platform/input/InputSystem.h"
#include "platform/services/Debug.h"

namespace engine {

TouchControl::TouchControl(std::string name, InputControl* parent, InputDevice* device)
    : InputControl(std::move(name), parent, device),
      press_(AddChild<ButtonControl>("press")),
      position_(AddChild<Vector2Control>("position")),
      delta_(AddChild<Vector2Control>("delta")),
      startPosition_(AddChild<Vector2Control>("startPosition")),
      touchId_(AddChild<AxisControl>("touchId")),
      phase_(AddChild<AxisControl>("phase")) {}

bool TouchControl::isInProgress() const {
  const TouchPhase p = phase();
  return p == TouchPhase::Began || p == TouchPhase::Moved || p == TouchPhase::Stationary;
}

void TouchControl::CopyFrom(const TouchControl& other) {
  press_->Write(other.press_->value());
  position_->Write(other.position_->ReadVector2());
  delta_->Write(other.delta_->ReadVector2());
  startPosition_->Write(other.startPosition_->ReadVector2());
  touchId_->Write(other.touchId_->value());
  phase_->Write(other.phase_->value());
}

Touchscreen::Touchscreen()
    : InputDevice("Touchscreen", "Touchscreen"), primary_(AddChild<TouchControl>("primaryTouch")) {
  for (int i = 0; i < kTouchCount; ++i)
    touches_[static_cast<size_t>(i)] = AddChild<TouchControl>("touch" + std::to_string(i));
}

TouchControl* Touchscreen::SlotOf(int touchId) const {
  // A freed slot has phase None and is skipped; an ended touch still matches until BeginUpdate
  // frees it.
  for (TouchControl* t : touches_)
    if (t->touchId() == touchId && t->phase() != TouchPhase::None) return t;
  return nullptr;
}

void Touchscreen::BeginUpdate() {
  for (TouchControl* t : touches_) {
    switch (t->phase()) {
      case TouchPhase::Began:
      // A finger that sends no further move this frame therefore reads Stationary.
      case TouchPhase::Moved: t->SetPhase(TouchPhase::Stationary); break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        t->SetPhase(TouchPhase::None);
        t->touchId_->Write(0);
        break;
      default: break;
    }
    t->delta().Write(Vector2::zero());
  }
  // Copying after the ageing lets the primary show None once its slot is freed, and that None then
  // clears primarySlot_.
  if (primarySlot_ >= 0) primary_->CopyFrom(touch(primarySlot_));
  if (primary_->phase() == TouchPhase::None) primarySlot_ = -1;
}

void Touchscreen::QueueTouch(int touchId, TouchPhase phase, const Vector2& position) {
  InputSystem::QueueChange(*this, [this, touchId, phase, position] { Apply(touchId, phase, position); });
}

void Touchscreen::Apply(int touchId, TouchPhase phase, const Vector2& position) {
  if (touchId == 0 || phase == TouchPhase::None || phase == TouchPhase::Stationary) return;  // 0 marks a free slot
  TouchControl* slot = SlotOf(touchId);
  if (phase == TouchPhase::Began) {
    if (slot) return;  // already down
    bool anyDown = false;
    int index = -1;
    // Runs through all slots even after finding a free one, because a finger in a later slot must
    // still count for anyDown. With touch0 free and touch1 held, the new touch takes slot 0 but
    // does not become primary.
    for (int i = 0; i < kTouchCount; ++i) {
      TouchControl* t = touches_[static_cast<size_t>(i)];
      if (t->isInProgress()) anyDown = true;
      if (!slot && t->phase() == TouchPhase::None) {
        slot = t;
        index = i;
      }
    }
    if (!slot) {
      Debug::LogWarning("Touchscreen: no free touch slot, dropped touch " + std::to_string(touchId));
      return;
    }
    slot->touchId_->Write(static_cast<float>(touchId));
    slot->position().Write(position);
    slot->startPosition().Write(position);
    slot->delta().Write(Vector2::zero());
    slot->press().Write(1);
    slot->SetPhase(TouchPhase::Began);
    if (!anyDown) primarySlot_ = index;
  } else {
    // An ended touch keeps its slot for the frame with press at 0, so late moves for it stop here.
    if (!slot || !slot->press().isPressed()) return;
    // Adds up, so several moves in one frame sum: x going 10, 13, 18 gives a delta of 8. It must
    // run before position is overwritten.
    slot->delta().Write(slot->delta().ReadVector2() + (position - slot->position().ReadVector2()));
    slot->position().Write(position);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
      slot->press().Write(0);
      slot->SetPhase(phase);
    } else if (slot->phase() != TouchPhase::Began) {
      // A touch that begins and moves in the same frame keeps Began, so readers do not miss the
      // start.
      slot->SetPhase(TouchPhase::Moved);
    }
  }
  if (primarySlot_ >= 0) primary_->CopyFrom(touch(primarySlot_));
}

}  // namespace engine
