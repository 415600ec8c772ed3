/*
 * Turns the owning object on or off from the orientation passed in, by folding four screen
 * positions into two groups and comparing the group with the configured one.
 */
#include "presentation/ui/ActiveOnOrientation.h"

#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"

VANTREL_DEFINE_ENUM(ActiveOnOrientation::Orientation, {"Landscape", 0}, {"Portrait", 1})

VANTREL_REFLECT(ActiveOnOrientation) { type.Field("orientation", &ActiveOnOrientation::orientation); }

void ActiveOnOrientation::OrientationChanged(engine::ScreenOrientation screenOrientation) {
  using engine::ScreenOrientation;
  const bool landscape =
      screenOrientation == ScreenOrientation::LandscapeLeft || screenOrientation == ScreenOrientation::LandscapeRight;
  const bool portrait =
      screenOrientation == ScreenOrientation::Portrait || screenOrientation == ScreenOrientation::PortraitUpsideDown;
  // An orientation outside the four values above falls into neither group, so the object is hidden
  // whichever way it is configured.
  gameObject()->SetActive((orientation == Orientation::Landscape && landscape) ||
                          (orientation == Orientation::Portrait && portrait));
}
