#pragma once
// A scroll view: a content rectangle moved inside a viewport (the scroll view's own rectangle when none
// is set). The normalized position says where the view is along the part of the content that does not
// fit: 0 at the left or bottom, 1 at the right or top. On an axis where the content fits, the position
// reads 0 and setting it moves nothing.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/math/Vector2.h"
#include "platform/ui/RectTransform.h"

namespace engine {

class ScrollRect final : public Behaviour {
  VANTREL_TYPE(ScrollRect, Behaviour)

 public:
  ScrollRect() = default;

  // Told the normalized position whenever setting it moved the content.
  Event<Vector2> onValueChanged;

  RectTransform* content() const { return content_.get(); }
  void SetContent(RectTransform* content) { content_ = content; }
  // The visible area; the scroll view's own rectangle is used when not set.
  RectTransform* viewport() const { return viewport_.get(); }
  void SetViewport(RectTransform* viewport) { viewport_ = viewport; }
  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }

  Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(const Vector2& position);
  float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
  void SetHorizontalNormalizedPosition(float position);
  float verticalNormalizedPosition() const { return NormalizedPosition(1); }
  void SetVerticalNormalizedPosition(float position);

  // Copies the settings; the position is the content's own.
  void CopyTo(Component& clone) const override;

 private:
  RectTransform* viewArea() const;
  // The content's rectangle in the viewport's frame; false when the content is not inside the viewport.
  bool ContentInView(Rect& content, Rect& view) const;
  float NormalizedPosition(int axis) const;
  // Moves the content on one axis; true when it moved.
  bool Move(int axis, float position);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
};

}  // namespace engine
