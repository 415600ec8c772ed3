/*
 * Converts between the content's position and a scroll fraction per axis, and moves the content by
 * changing its anchored position. ContentInView brings both rectangles into one coordinate frame,
 * NormalizedPosition reads the fraction from them and Move applies one. The public setters call
 * Move and raise onValueChanged only when something moved.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

namespace {

// Content smaller than the view by less than this fits: rounding in layout must not make it scroll.
constexpr float FitTolerance = 1e-4f;

}  // namespace

RectTransform* ScrollRect::viewArea() const {
  if (RectTransform* set = viewport_.get()) return set;
  return GetComponent<RectTransform>();
}

// Climbs from the content to the view area, adding up each pivot's offset, so the content may sit
// several levels deep. It returns false if either rectangle is missing or the climb ends without
// meeting the view area; the outputs are then left unset.
bool ScrollRect::ContentInView(Rect& content, Rect& view) const {
  const RectTransform* inner = content_.get();
  const RectTransform* outer = viewArea();
  if (!inner || !outer) return false;
  Vector2 pivotPoint = Vector2::zero();  // the content's pivot in the viewport's pivot frame
  for (const RectTransform* at = inner; at != outer; at = at->parentRect()) {
    if (!at->parentRect()) return false;
    // Subtracting the rectangle's own pivot-relative corner from its corner in the parent leaves
    // the position of its pivot in the parent's frame.
    pivotPoint += at->rectInParent().position() - at->rect().position();
  }
  content = inner->rect();
  content.SetPosition(content.position() + pivotPoint);
  view = outer->rect();
  return true;
}

// 0 means the left or bottom edges meet, and 1 the right or top edges. With a view from 0 to 100
// and content from -50 to 250, 200 is hidden and the result is 50 / 200 = 0.25.
float ScrollRect::NormalizedPosition(int axis) const {
  Rect content;
  Rect view;
  if (!ContentInView(content, view)) return 0;
  const float hidden = content.size()[axis] - view.size()[axis];
  if (hidden <= FitTolerance) return 0;
  return (view.min()[axis] - content.min()[axis]) / hidden;
}

bool ScrollRect::Move(int axis, float position) {
  Rect content;
  Rect view;
  if (!ContentInView(content, view)) return false;
  const float hidden = content.size()[axis] - view.size()[axis];
  if (hidden <= FitTolerance) return false;
  // Inverts NormalizedPosition: in the same example a position of 0.5 wants the content's edge at
  // -100, so it shifts by -50. The position is not clamped, so values outside 0 to 1 move the
  // content past the view's edges.
  const float shift = (view.min()[axis] - position * hidden) - content.min()[axis];
  if (shift == 0) return false;
  RectTransform* moved = content_.get();
  Vector2 anchored = moved->anchoredPosition();
  anchored[axis] += shift;
  moved->SetAnchoredPosition(anchored);
  return true;
}

void ScrollRect::SetNormalizedPosition(const Vector2& position) {
  // Both moves run before the event, so listeners see the final position and are called once.
  // Putting the calls straight into the condition would skip the vertical move whenever the
  // horizontal one succeeded.
  const bool movedX = Move(0, position.x);
  const bool movedY = Move(1, position.y);
  if (movedX || movedY) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) {
  if (Move(0, position)) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::SetVerticalNormalizedPosition(float position) {
  if (Move(1, position)) onValueChanged.Invoke(normalizedPosition());
}

// The clone must already be a ScrollRect, as the cast is unchecked. onValueChanged is not copied
// here.
void ScrollRect::CopyTo(Component& clone) const {
  auto& copy = static_cast<ScrollRect&>(clone);
  copy.content_ = content_;
  copy.viewport_ = viewport_;
  copy.horizontal_ = horizontal_;
  copy.vertical_ = vertical_;
}

VANTREL_REFLECT(ScrollRect) {
  type.Property("content", &ScrollRect::content, &ScrollRect::SetContent);
  type.Property("viewport", &ScrollRect::viewport, &ScrollRect::SetViewport);
  type.Property("horizontal", &ScrollRect::horizontal, &ScrollRect::SetHorizontal);
  type.Property("vertical", &ScrollRect::vertical, &ScrollRect::SetVertical);
  // The position properties go through the same setters as code does, so writing one moves the
  // content and can raise onValueChanged.
  type.Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition);
  type.Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                &ScrollRect::SetHorizontalNormalizedPosition);
  type.Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                &ScrollRect::SetVerticalNormalizedPosition);
}

}  // namespace engine
