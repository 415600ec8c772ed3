#pragma once
// A marker for scene content: an object meant to show while the mouse is captured. It has no behaviour.

#include "platform/core/Component.h"

class ActiveOnMouseCaptured : public engine::MonoBehaviour {
  VANTREL_TYPE(ActiveOnMouseCaptured, engine::MonoBehaviour)
};
