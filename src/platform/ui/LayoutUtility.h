#pragma once
// The sizes a rectangle's layout elements ask for, combined: per kind, the value of the highest-priority
// enabled element that has an opinion (the largest among equals), 0 when none has. The preferred size is
// never below the minimum.

#include "platform/ui/RectTransform.h"

namespace engine {

class LayoutUtility {
 public:
  static float GetMinSize(const RectTransform& rect, RectTransform::Axis axis);
  static float GetPreferredSize(const RectTransform& rect, RectTransform::Axis axis);
  static float GetFlexibleSize(const RectTransform& rect, RectTransform::Axis axis);
  // A component takes part in layout while it is enabled; one without the flag always does.
  static bool IsEnabled(const Component& component);
  // True when an enabled LayoutElement on the rectangle's object tells layout groups to leave it alone.
  static bool IgnoresLayout(const RectTransform& rect);
};

}  // namespace engine
