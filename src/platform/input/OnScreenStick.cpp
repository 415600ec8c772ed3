/*
 * Turns pointer drags into knob movement and stick values. A press records where the pointer went
 * down, each drag is measured from that point rather than from the last drag, and release puts the
 * knob back and sends zero. The rest position is read once in Start, and later placements are
 * relative to it.
 */
#include "platform/input/OnScreenStick.h"

#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/RectTransform.h"

namespace engine {

VANTREL_REFLECT(OnScreenStick) {
  type.Property("movementRange", &OnScreenStick::movementRange, &OnScreenStick::SetMovementRange);
}

void OnScreenStick::Start() { startPosition_ = KnobPosition(); }

void OnScreenStick::OnPointerDown(const Vector2& screenPosition) {
  pointerDownPosition_ = screenPosition;
  dragging_ = true;
}

void OnScreenStick::OnDrag(const Vector2& screenPosition) {
  if (!dragging_) return;
  // With a range of 50, a drag of 30 to the right sends 0.6; one of 80 is cut to 50 and sends 1.
  const Vector2 offset = Vector2::ClampMagnitude(screenPosition - pointerDownPosition_, movementRange_);
  PlaceKnob(startPosition_ + offset);
  // A range of 0 would divide by zero; such a stick cannot move.
  SendValueToControl(movementRange_ > 0 ? offset / movementRange_ : Vector2::zero());
}

void OnScreenStick::OnPointerUp() {
  dragging_ = false;
  PlaceKnob(startPosition_);
  SendValueToControl(Vector2::zero());
}

Vector2 OnScreenStick::KnobPosition() const {
  if (const auto* rect = GetComponent<RectTransform>()) return rect->anchoredPosition();
  const Vector3 p = transform()->localPosition();
  return {p.x, p.y};
}

void OnScreenStick::PlaceKnob(const Vector2& position) {
  if (auto* rect = GetComponent<RectTransform>()) {
    rect->SetAnchoredPosition(position);
    return;
  }
  // Without a RectTransform the knob moves in local space and keeps its depth.
  const Vector3 p = transform()->localPosition();
  transform()->SetLocalPosition({position.x, position.y, p.z});
}

}  // namespace engine
