/*
 * Registers the on-screen control base first, then the stick and button derived from it.
 */
#include "platform/input/InputTypes.h"

#include "platform/input/OnScreenButton.h"
#include "platform/input/OnScreenStick.h"

namespace engine {

void RegisterInputTypes() {
  OnScreenControl::StaticType();
  OnScreenStick::StaticType();
  OnScreenButton::StaticType();
}

}  // namespace engine
