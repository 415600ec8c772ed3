/*
 * Builds the gamepad's named controls while the device is constructed and keeps a pointer to each
 * for the accessors.
 */
#include "platform/input/Gamepad.h"

namespace engine {

// Members are initialised in the order the header declares them, after the InputDevice base, so
// AddChild has a finished base to work on and the declaration order sets the order of creation.
Gamepad::Gamepad()
    : InputDevice("Gamepad", "Gamepad"),
      leftStick_(AddChild<StickControl>("leftStick")),
      rightStick_(AddChild<StickControl>("rightStick")),
      leftTrigger_(AddChild<ButtonControl>("leftTrigger")),
      rightTrigger_(AddChild<ButtonControl>("rightTrigger")),
      north_(AddChild<ButtonControl>("buttonNorth")),
      east_(AddChild<ButtonControl>("buttonEast")),
      south_(AddChild<ButtonControl>("buttonSouth")),
      west_(AddChild<ButtonControl>("buttonWest")),
      leftShoulder_(AddChild<ButtonControl>("leftShoulder")),
      rightShoulder_(AddChild<ButtonControl>("rightShoulder")),
      leftStickPress_(AddChild<ButtonControl>("leftStickPress")),
      rightStickPress_(AddChild<ButtonControl>("rightStickPress")),
      start_(AddChild<ButtonControl>("start")),
      select_(AddChild<ButtonControl>("select")),
      dpad_(AddChild<DpadControl>("dpad")) {
  south_->AddUsage("Submit");
  east_->AddUsage("Cancel");
}

}  // namespace engine
