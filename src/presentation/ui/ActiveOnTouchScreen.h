#pragma once
// Marks an object shown only on touch-screen (mobile) platforms; UIState shows or hides it when a scene
// has loaded.

#include "platform/core/Component.h"

class ActiveOnTouchScreen : public engine::MonoBehaviour {
  VANTREL_TYPE(ActiveOnTouchScreen, engine::MonoBehaviour)
};
