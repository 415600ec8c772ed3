#pragma once
// Shows its object only while the watched text is not empty; UIState checks it every frame.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/TextLabel.h"

class ActiveOnTextNotEmpty : public engine::MonoBehaviour {
  VANTREL_TYPE(ActiveOnTextNotEmpty, engine::MonoBehaviour)

 public:
  // The watched text; without one the object is left as it is.
  engine::Ref<engine::TextLabel> targetText;
};
