/*
 * Sets up a device as the root of its own control tree and resolves relative paths from there.
 */
#include "platform/input/InputDevice.h"

#include "platform/input/InputControlPath.h"

namespace engine {

InputDevice::InputDevice(std::string layout, std::string name)
    : InputControl(std::move(name), nullptr, this), layout_(std::move(layout)) {}

InputControl* InputDevice::FindControl(const std::string& relativePath) const {
  InputControl* self = const_cast<InputDevice*>(this);
  // An empty path has no parts, so it yields the device itself.
  const auto found = InputControlPath::Match(self, InputControlPath::Split(relativePath), 0);
  return found.empty() ? nullptr : found.front();
}

}  // namespace engine
