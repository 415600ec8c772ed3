#pragma once
// A marker for scene content: an interface object meant to keep clear of the screen's notch. It has no
// behaviour.

#include "platform/core/Component.h"

class AvoidNotch : public engine::MonoBehaviour {
  VANTREL_TYPE(AvoidNotch, engine::MonoBehaviour)
};
