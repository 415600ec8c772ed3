#pragma once
// Shows its object only while the screen is held one way: landscape (either side) or portrait (either way
// up). The client core tells every such component when the orientation changes.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/reflection/TypeOf.h"
#include "platform/services/Screen.h"

class ActiveOnOrientation : public engine::MonoBehaviour {
  VANTREL_TYPE(ActiveOnOrientation, engine::MonoBehaviour)

 public:
  enum class Orientation : int32_t { Landscape = 0, Portrait = 1 };

  // The way of holding the screen in which the object is shown.
  Orientation orientation = Orientation::Landscape;

  void OrientationChanged(engine::ScreenOrientation screenOrientation);
};

VANTREL_DECLARE_ENUM(ActiveOnOrientation::Orientation);
