/*
 * Measures and places the children of a row or column, one axis at a time. CalcAlongAxis stores
 * the minimum, preferred and flexible totals for an axis, and SetChildrenAlongAxis later divides
 * the rectangle's actual size using them, so the calculation has to run first for that axis. Both
 * passes use the same child list and GetChildSizes, which keeps measuring and placing in
 * agreement. Axis 0 is horizontal and axis 1 vertical throughout, including as the index into the
 * per-axis arrays.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/LayoutUtility.h"

namespace engine {

RectTransform* LayoutGroup::rectTransform() const { return GetComponent<RectTransform>(); }

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
  std::vector<RectTransform*> found;
  for (Transform* child : transform()->children()) {
    GameObject* object = child->gameObject();
    if (!object->activeSelf()) continue;
    auto* rect = object->GetComponent<RectTransform>();
    if (rect && !LayoutUtility::IgnoresLayout(*rect)) found.push_back(rect);
  }
  return found;
}

LayoutGroup::ChildSizes LayoutGroup::GetChildSizes(const RectTransform& child, int axis) const {
  ChildSizes sizes;
  const auto a = static_cast<RectTransform::Axis>(axis);
  if (childControl_[axis]) {
    sizes.min = LayoutUtility::GetMinSize(child, a);
    sizes.preferred = LayoutUtility::GetPreferredSize(child, a);
    sizes.flexible = LayoutUtility::GetFlexibleSize(child, a);
  } else {
    // An uncontrolled child reports its own size as both minimum and preferred, so it never
    // shrinks; flexible stays 0 unless force-expand raises it.
    sizes.min = child.sizeDelta()[axis];
    sizes.preferred = sizes.min;
  }
  if (childForceExpand_[axis]) sizes.flexible = std::max(sizes.flexible, 1.0f);
  return sizes;
}

void LayoutGroup::CalcAlongAxis(int axis) {
  const float padding = PaddingOnAxis(axis);
  // True for the width of a column and the height of a row, where the largest child decides the
  // total instead of the sum.
  const bool across = vertical_ != (axis == 1);  // the axis the children do not follow each other on
  float totalMin = padding;
  float totalPreferred = padding;
  float totalFlexible = 0;
  const std::vector<RectTransform*> children = rectChildren();
  for (const RectTransform* child : children) {
    const ChildSizes sizes = GetChildSizes(*child, axis);
    if (across) {
      totalMin = std::max(totalMin, sizes.min + padding);
      totalPreferred = std::max(totalPreferred, sizes.preferred + padding);
      totalFlexible = std::max(totalFlexible, sizes.flexible);
    } else {
      totalMin += sizes.min + spacing_;
      totalPreferred += sizes.preferred + spacing_;
      totalFlexible += sizes.flexible;
    }
  }
  // The loop added a gap after each child, including the last. Three children of 50 with spacing
  // 10 and padding 20 reach 200, and this brings them to 190.
  if (!across && !children.empty()) {
    totalMin -= spacing_;
    totalPreferred -= spacing_;
  }
  totalMin_[axis] = totalMin;
  // Keeps preferred at or above minimum, so the division in SetChildrenAlongAxis has no negative
  // divisor.
  totalPreferred_[axis] = std::max(totalMin, totalPreferred);
  totalFlexible_[axis] = totalFlexible;
}

// Gives 0, 0.5 or 1 for start, middle or end. It relies on the anchor values running row by row,
// three to a row: value 5 gives 1 horizontally (5 % 3 = 2) and 0.5 vertically (5 / 3 = 1).
float LayoutGroup::AlignmentOnAxis(int axis) const {
  const int anchor = static_cast<int>(childAlignment_);
  // Rows of the anchor run top to bottom; the vertical offset is measured down from the top.
  return static_cast<float>(axis == 0 ? anchor % 3 : anchor / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float required) const {
  const float available = rectTransform()->rect().size()[axis];
  // In a rectangle of 200 with padding 10 on both sides, content of 100 leaves 80; centred, it
  // starts at 10 + 40 = 50. Content that is too large makes this negative, so centre and end
  // alignment shift it back past the padding.
  const float surplus = available - (required + PaddingOnAxis(axis));
  return StartPadding(axis) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, position, size);
}

void LayoutGroup::SetChildrenAlongAxis(int axis) {
  const RectTransform* own = rectTransform();
  if (!own) return;
  const float size = own->rect().size()[axis];
  const bool control = childControl_[axis];
  const float alignment = AlignmentOnAxis(axis);
  const bool across = vertical_ != (axis == 1);
  std::vector<RectTransform*> children = rectChildren();

  if (across) {
    const float inner = size - PaddingOnAxis(axis);
    for (RectTransform* child : children) {
      const ChildSizes sizes = GetChildSizes(*child, axis);
      // With an inner size of 180, a child of minimum 20 and preferred 100 gets 100, or the full
      // 180 once it is flexible. A minimum above the inner size wins, and the child overflows.
      const float space = Mathf::Clamp(inner, sizes.min, sizes.flexible > 0 ? size : sizes.preferred);
      const float start = GetStartOffset(axis, space);
      if (control) {
        SetChildAlongAxis(*child, axis, start, space);
      } else {
        const float ownSize = child->sizeDelta()[axis];
        // The child keeps its size and is aligned within the space it was allotted.
        SetChildAlongAxis(*child, axis, start + (space - ownSize) * alignment, ownSize);
      }
    }
    return;
  }

  if (reverseArrangement_) std::reverse(children.begin(), children.end());
  float position = StartPadding(axis);
  float flexibleMultiplier = 0;
  const float surplus = size - totalPreferred_[axis];
  if (surplus > 0) {
    if (totalFlexible_[axis] == 0)
      position = GetStartOffset(axis, totalPreferred_[axis] - PaddingOnAxis(axis));
    else if (totalFlexible_[axis] > 0)
      flexibleMultiplier = surplus / totalFlexible_[axis];
  }
  // Below the preferred total the children shrink toward their minimums together.
  float minToPreferred = 0;
  // Equal totals would divide by zero. With totals of 100 and 200 and a size of 150 the factor is
  // 0.5, so a child of minimum 20 and preferred 60 gets 40. Below the minimum total the factor
  // stays 0 and the children overflow.
  if (totalMin_[axis] != totalPreferred_[axis])
    minToPreferred = Mathf::Clamp01((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]));
  for (RectTransform* child : children) {
    const ChildSizes sizes = GetChildSizes(*child, axis);
    const float childSize =
        Mathf::Lerp(sizes.min, sizes.preferred, minToPreferred) + sizes.flexible * flexibleMultiplier;
    if (control) {
      SetChildAlongAxis(*child, axis, position, childSize);
    } else {
      const float ownSize = child->sizeDelta()[axis];
      SetChildAlongAxis(*child, axis, position + (childSize - ownSize) * alignment, ownSize);
    }
    // Advances by the allotted slot, not by the child's own size, so an uncontrolled child still
    // takes up its share of the surplus.
    position += childSize + spacing_;
  }
}

// The padding record is handed out as the group's own so content and property events edit it in place;
// writing one copies it, so a clone gets equal values in a record of its own.
VANTREL_REFLECT(LayoutGroup) {
  type.Property(
      "padding", [](LayoutGroup& g) { return &g.padding(); },
      [](LayoutGroup& g, RectOffset* v) {
        // Assigning null leaves the current padding as it is.
        if (v) g.SetPadding(*v);
      });
  type.Property("spacing", &LayoutGroup::spacing, &LayoutGroup::SetSpacing);
  type.Property("childAlignment", &LayoutGroup::childAlignment, &LayoutGroup::SetChildAlignment);
  type.Property("childControlWidth", &LayoutGroup::childControlWidth, &LayoutGroup::SetChildControlWidth);
  type.Property("childControlHeight", &LayoutGroup::childControlHeight, &LayoutGroup::SetChildControlHeight);
  type.Property("childForceExpandWidth", &LayoutGroup::childForceExpandWidth, &LayoutGroup::SetChildForceExpandWidth);
  type.Property("childForceExpandHeight", &LayoutGroup::childForceExpandHeight,
                &LayoutGroup::SetChildForceExpandHeight);
  type.Property("reverseArrangement", &LayoutGroup::reverseArrangement, &LayoutGroup::SetReverseArrangement);
  // The measured sizes have getters only; they change when the group is calculated again.
  type.Property("minWidth", &LayoutGroup::minWidth);
  type.Property("preferredWidth", &LayoutGroup::preferredWidth);
  type.Property("minHeight", &LayoutGroup::minHeight);
  type.Property("preferredHeight", &LayoutGroup::preferredHeight);
}

}  // namespace engine
