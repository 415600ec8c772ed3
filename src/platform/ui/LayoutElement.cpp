/*
 * Registers the eight layout settings with the reflection system, each as a getter and setter pair
 * under its property name. The setters only store the value and start no layout, so a change made
 * through reflection shows up when layout next reads the element.
 */
#include "platform/ui/LayoutElement.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

VANTREL_REFLECT(LayoutElement) {
  type.Property("ignoreLayout", &LayoutElement::ignoreLayout, &LayoutElement::SetIgnoreLayout);
  type.Property("minWidth", &LayoutElement::minWidth, &LayoutElement::SetMinWidth);
  type.Property("minHeight", &LayoutElement::minHeight, &LayoutElement::SetMinHeight);
  type.Property("preferredWidth", &LayoutElement::preferredWidth, &LayoutElement::SetPreferredWidth);
  type.Property("preferredHeight", &LayoutElement::preferredHeight, &LayoutElement::SetPreferredHeight);
  type.Property("flexibleWidth", &LayoutElement::flexibleWidth, &LayoutElement::SetFlexibleWidth);
  type.Property("flexibleHeight", &LayoutElement::flexibleHeight, &LayoutElement::SetFlexibleHeight);
  type.Property("layoutPriority", &LayoutElement::layoutPriority, &LayoutElement::SetLayoutPriority);
}

}  // namespace engine
