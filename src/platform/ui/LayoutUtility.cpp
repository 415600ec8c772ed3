/*
 * Answers size questions about a rectangle by asking the enabled layout elements on its object and
 * merging their replies in Combined. Nothing is cached, so each call reads the components again.
 * Group sizes are only as fresh as their last calculation, which has to run before these getters
 * are used.
 */
#include "platform/ui/LayoutUtility.h"

#include <algorithm>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/LayoutElement.h"

namespace engine {
namespace {

using Getter = float (ILayoutElement::*)() const;

// If a label of priority 0 prefers 80 and a LayoutElement of priority 1 prefers 50, the result is
// 50. If the LayoutElement holds -1 instead, the label's 80 stands.
float Combined(const RectTransform& rect, Getter getter) {
  float value = 0;
  int priority = std::numeric_limits<int>::min();
  GameObject* object = rect.gameObject();
  for (size_t i = 0; i < object->componentCount(); ++i) {
    Component* component = object->componentAt(i);
    const auto* element = dynamic_cast<const ILayoutElement*>(component);
    if (!element || !LayoutUtility::IsEnabled(*component)) continue;
    const float own = (element->*getter)();
    // Skipping unset values before looking at the priority keeps a high-priority element without
    // an opinion from hiding the others.
    if (own < 0) continue;
    const int ownPriority = element->layoutPriority();
    if (ownPriority > priority) {
      priority = ownPriority;
      value = own;
    } else if (ownPriority == priority) {
      value = std::max(value, own);
    }
  }
  return value;
}

bool Horizontal(RectTransform::Axis axis) { return axis == RectTransform::Axis::Horizontal; }

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, RectTransform::Axis axis) {
  return Combined(rect, Horizontal(axis) ? &ILayoutElement::minWidth : &ILayoutElement::minHeight);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, RectTransform::Axis axis) {
  const float preferred =
      Combined(rect, Horizontal(axis) ? &ILayoutElement::preferredWidth : &ILayoutElement::preferredHeight);
  // A minimum of 60 with a preferred size of 40 gives 60, which lets layout groups interpolate
  // from minimum to preferred without going backwards.
  return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, RectTransform::Axis axis) {
  return Combined(rect, Horizontal(axis) ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight);
}

bool LayoutUtility::IsEnabled(const Component& component) {
  const auto* behaviour = dynamic_cast<const Behaviour*>(&component);
  return !behaviour || behaviour->enabled();
}

// One enabled element with the flag is enough, whatever its priority and whatever other
// LayoutElements on the object say.
bool LayoutUtility::IgnoresLayout(const RectTransform& rect) {
  for (const LayoutElement* element : rect.gameObject()->GetComponents<LayoutElement>())
    if (element->enabled() && element->ignoreLayout()) return true;
  return false;
}

}  // namespace engine
