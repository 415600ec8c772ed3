/*
 * Resolves a component and one of its properties by name in Start, then compares the property's
 * current text with the wanted one at each Evaluate. Start logs the first lookup that fails and
 * stops there.
 */
#include "presentation/ui/ActiveOnComponentProperty.h"

#include <stdexcept>

#include "events/EventValueText.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

void ActiveOnComponentProperty::Start() {
  const engine::GameObject* target = targetGameObject.get();
  if (!target) {
    engine::Debug::LogError("targetGameObject==null");
    return;
  }
  engine::Component* found = target->GetComponent(componentName);
  if (!found) {
    engine::Debug::LogError("Component " + componentName + " not found on " + target->name());
    return;
  }
  const engine::PropertyInfo* property = found->GetType().GetProperty(propertyName);
  if (!property) {
    engine::Debug::LogError("Property " + propertyName + " on Component " + componentName + " not found on " +
                            target->name());
    return;
  }
  // Stored together only after every lookup has succeeded, so Evaluate never meets a half-resolved
  // pair from Start.
  component = found;
  propertyInfo = property;
}

bool ActiveOnComponentProperty::Evaluate() const {
  engine::Component* resolved = component.get();
  if (!resolved || !propertyInfo) return true;
  // Stays empty when the conversion below throws, so an absent value equals an empty `value` but
  // not "5". The comparison is exact text, so "1" does not match "1.0".
  std::string current;
  try {
    current = VantrelSync::ObjectToString(propertyInfo->GetValue(resolved));
  } catch (const std::invalid_argument&) {
    // An absent value has no value text.
  }
  return value == current;
}

VANTREL_REFLECT(ActiveOnComponentProperty) {
  type.Field("targetGameObject", &ActiveOnComponentProperty::targetGameObject);
  type.Field("componentName", &ActiveOnComponentProperty::componentName);
  type.Field("propertyName", &ActiveOnComponentProperty::propertyName);
  type.Field("value", &ActiveOnComponentProperty::value);
  type.ReadOnlyField("component", &ActiveOnComponentProperty::component);
  type.Method("Evaluate", &ActiveOnComponentProperty::Evaluate);
}
