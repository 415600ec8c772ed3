#pragma once
// Places the children of its rectangle in one row (horizontal) or one column (vertical), inside the
// padding, `spacing` apart. Only children with a RectTransform that are active themselves and not
// ignoring layout take part; a hidden group still lays out its children, so a panel is ready when shown.
// On each axis a child either keeps its own size (control off) or is sized by the group between its
// minimum and preferred size, plus a share of the space left over by flexible children; force-expand
// makes every child at least flexible 1. Along the row the children are placed in child order
// (reversed with reverseArrangement); childAlignment places the content when it is smaller than the
// rectangle. The group reports the sizes its content needs, so groups nest.

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RectOffset.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextAnchor.h"

namespace engine {

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutController {
  VANTREL_TYPE(LayoutGroup, Behaviour)

 public:
  RectOffset& padding() { return padding_; }
  const RectOffset& padding() const { return padding_; }
  void SetPadding(const RectOffset& padding) { padding_ = padding; }
  float spacing() const { return spacing_; }
  void SetSpacing(float spacing) { spacing_ = spacing; }
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor alignment) { childAlignment_ = alignment; }
  bool childControlWidth() const { return childControl_[0]; }
  void SetChildControlWidth(bool control) { childControl_[0] = control; }
  bool childControlHeight() const { return childControl_[1]; }
  void SetChildControlHeight(bool control) { childControl_[1] = control; }
  bool childForceExpandWidth() const { return childForceExpand_[0]; }
  void SetChildForceExpandWidth(bool expand) { childForceExpand_[0] = expand; }
  bool childForceExpandHeight() const { return childForceExpand_[1]; }
  void SetChildForceExpandHeight(bool expand) { childForceExpand_[1] = expand; }
  bool reverseArrangement() const { return reverseArrangement_; }
  void SetReverseArrangement(bool reverse) { reverseArrangement_ = reverse; }

  // The group's own rectangle; null when its object has none (the group then does nothing).
  RectTransform* rectTransform() const;
  // The children the group places, in child order.
  std::vector<RectTransform*> rectChildren() const;

  void CalculateLayoutInputHorizontal() override { CalcAlongAxis(0); }
  void CalculateLayoutInputVertical() override { CalcAlongAxis(1); }
  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }

  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1); }

 protected:
  explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

 private:
  struct ChildSizes {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
  };

  ChildSizes GetChildSizes(const RectTransform& child, int axis) const;
  void CalcAlongAxis(int axis);
  void SetChildrenAlongAxis(int axis);
  // Offset of content `required` long (without padding) from the start edge, by the alignment.
  float GetStartOffset(int axis, float required) const;
  float AlignmentOnAxis(int axis) const;
  float PaddingOnAxis(int axis) const {
    return static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
  }
  float StartPadding(int axis) const { return static_cast<float>(axis == 0 ? padding_.left : padding_.top); }
  static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);

  bool vertical_;
  RectOffset padding_;
  float spacing_ = 0;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  // Children take their preferred sizes and keep them: rows of text and buttons stack without stretching.
  bool childControl_[2] = {true, true};
  bool childForceExpand_[2] = {false, false};
  bool reverseArrangement_ = false;

  float totalMin_[2] = {0, 0};
  float totalPreferred_[2] = {0, 0};
  float totalFlexible_[2] = {0, 0};
};

}  // namespace engine
