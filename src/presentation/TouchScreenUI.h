#pragma once
// STUB (owner: input helper): shows or hides the on-screen move stick by the client's UI mode.

#include "platform/core/Component.h"

class TouchScreenUI : public engine::MonoBehaviour {
  VANTREL_TYPE(TouchScreenUI, engine::MonoBehaviour)
};
