/*
 * Calls StaticType on each input component and context type so reflection can find it, taking the
 * OnScreenControl base before its stick and button.
 */
#include "platform/input/InputTypes.h"

#include "platform/input/InputAction.h"
#include "platform/input/InputActionEvents.h"
#include "platform/input/OnScreenButton.h"
#include "platform/input/OnScreenStick.h"

namespace engine {

void RegisterInputTypes() {
  InputAction::CallbackContext::StaticType();
  InputActionEvents::StaticType();
  OnScreenControl::StaticType();
  OnScreenStick::StaticType();
  OnScreenButton::StaticType();
}

}  // namespace engine
