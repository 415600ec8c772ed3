#pragma once
// A link to an action of a CombinedControls set that does not keep the set alive: once the set is
// disposed the link reads as none, so a camera that still holds it reads no input instead of a freed action.

#include <memory>

#include "platform/input/InputAction.h"

using InputActionReference = std::weak_ptr<engine::InputAction>;
