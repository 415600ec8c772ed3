#pragma once
// Names a property of a component on another object and a value text; Evaluate tells whether the
// property holds that value now. The component and property are resolved by name at start, as the
// component events resolve them.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace engine {
class PropertyInfo;
}

class ActiveOnComponentProperty : public engine::MonoBehaviour {
  VANTREL_TYPE(ActiveOnComponentProperty, engine::MonoBehaviour)

 public:
  engine::Ref<engine::GameObject> targetGameObject;
  // The component's type name and the property's name.
  std::string componentName;
  std::string propertyName;
  // The wanted value as value text (the form property events carry).
  std::string value;

  // Resolved at start; none when resolving failed.
  engine::Ref<engine::Component> component;
  const engine::PropertyInfo* propertyInfo = nullptr;

  // True while the component or the property is unresolved; otherwise true exactly when `value` is the
  // property's current value as value text (an absent reference reads as the empty text).
  bool Evaluate() const;

 protected:
  void Start() override;
};
