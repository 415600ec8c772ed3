#pragma once
// An object's rectangle inside its parent's rectangle, for interface layout. The anchors are fractions of
// the parent's rectangle; where the anchors differ the rectangle stretches with the parent, and sizeDelta
// is what it adds to the stretched size. The pivot is the rectangle's own origin (fractions of its size),
// placed at anchoredPosition from the anchor point. Coordinates have y up. A rectangle whose parent has
// no RectTransform (the top, a canvas) is just its own size.

#include "platform/core/Component.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

namespace engine {

class RectTransform final : public Component {
  VANTREL_TYPE(RectTransform, Component)

 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  RectTransform() = default;

  const Vector2& anchorMin() const { return anchorMin_; }
  void SetAnchorMin(const Vector2& v) { anchorMin_ = v; }
  const Vector2& anchorMax() const { return anchorMax_; }
  void SetAnchorMax(const Vector2& v) { anchorMax_ = v; }
  const Vector2& pivot() const { return pivot_; }
  void SetPivot(const Vector2& v) { pivot_ = v; }
  const Vector2& anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(const Vector2& v) { anchoredPosition_ = v; }
  const Vector2& sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const Vector2& v) { sizeDelta_ = v; }

  // The parent object's rectangle, or null at the top.
  RectTransform* parentRect() const;
  // This rectangle relative to its own pivot.
  Rect rect() const;
  // This rectangle in its parent's coordinates (relative to the parent's pivot).
  Rect rectInParent() const;

  // Sets the size on one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors the rectangle to one edge of the parent, `inset` in from it, `size` long on that edge's axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

 private:
  Vector2 parentSize() const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0, 0};
  Vector2 sizeDelta_{100, 100};  // a new rectangle is visible before anything sizes it
};

}  // namespace engine
