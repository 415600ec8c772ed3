/*
 * Computes rectangles on demand from anchors, pivot, position and size delta, and converts wanted
 * sizes and insets back into those values. No result is stored: rect() asks for the parent's size,
 * which asks for its parent's in turn, so a change higher up takes effect at the next call.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {

RectTransform* RectTransform::parentRect() const {
  GameObject* parent = gameObject() ? gameObject()->parentObject() : nullptr;
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::parentSize() const {
  const RectTransform* parent = parentRect();
  return parent ? parent->rect().size() : Vector2::zero();
}

Rect RectTransform::rect() const {
  const Vector2 size = (anchorMax_ - anchorMin_) * parentSize() + sizeDelta_;
  return {-pivot_ * size, size};
}

Rect RectTransform::rectInParent() const {
  const RectTransform* parent = parentRect();
  const Rect own = rect();
  if (!parent) return {anchoredPosition_ + own.position(), own.size()};
  const Rect outer = parent->rect();
  // The point between the anchors that the pivot is measured from.
  const Vector2 anchorPoint = outer.position() + (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_) * outer.size();
  return {anchorPoint + anchoredPosition_ + own.position(), own.size()};
}

// Solves the size formula of rect() for sizeDelta: to become 300 wide in a parent of 400 with
// anchors 0.5 apart, sizeDelta must be 100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  sizeDelta_[i] = size - parentSize()[i] * (anchorMax_[i] - anchorMin_[i]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool fromMaximum = edge == Edge::Top || edge == Edge::Right;
  const float anchor = fromMaximum ? 1.0f : 0.0f;
  anchorMin_[i] = anchor;
  anchorMax_[i] = anchor;
  // Both anchors now coincide, so nothing stretches and sizeDelta is the full size.
  sizeDelta_[i] = size;
  // Positions refer to the pivot, so its distance from the edge is added to the inset. An inset of
  // 10, a size of 50 and a pivot of 0.5 give 35 from the left or bottom, and -35 from the top or
  // right, where inward is the negative direction.
  anchoredPosition_[i] = fromMaximum ? -inset - size * (1 - pivot_[i]) : inset + size * pivot_[i];
}

VANTREL_REFLECT(RectTransform) {
  type.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin);
  type.Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax);
  type.Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot);
  type.Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
  type.Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta);
}

}  // namespace engine
