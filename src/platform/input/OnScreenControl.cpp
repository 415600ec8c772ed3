/*
 * Keeps one use-counted device per layout name and ties each enabled component to a control on it.
 * OnEnable finds or creates the device, resolves the rest of the path and adds a use; OnDisable
 * sends zero and gives the use back. The input system can free the device on its own, so the
 * cached pointers count only after DeviceAlive finds the same pointer and id in the live list.
 */
#include "platform/input/OnScreenControl.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/input/Gamepad.h"
#include "platform/input/InputControlPath.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

namespace engine {

namespace {

// The id is kept beside the pointer because a new device may reuse a freed one's address.
struct SharedDevice {
  InputDevice* device = nullptr;
  int deviceId = 0;
  int users = 0;
};

// Layout name -> the on-screen device of that layout.
std::map<std::string, SharedDevice>& SharedDevices() {
  static std::map<std::string, SharedDevice> devices;
  return devices;
}

InputDevice* NewDevice(const std::string& layout) {
  if (layout == "Gamepad") return InputSystem::AddDevice<Gamepad>();
  if (layout == "Keyboard") return InputSystem::AddDevice<Keyboard>();
  if (layout == "Mouse") return InputSystem::AddDevice<Mouse>();
  return nullptr;
}

}  // namespace

VANTREL_REFLECT(OnScreenControl) {
  type.Property("controlPath", &OnScreenControl::controlPath, &OnScreenControl::SetControlPath);
}

void OnScreenControl::OnEnable() {
  const std::vector<std::string> parts = InputControlPath::Split(controlPath_);
  const std::string first = parts.empty() ? std::string() : parts.front();
  // "<Gamepad>" has 9 characters, so 7 are taken from index 1; a first part without '<' is used as
  // it stands.
  const std::string layout = first.size() >= 2 && first.front() == '<' ? first.substr(1, first.size() - 2) : first;
  SharedDevice& shared = SharedDevices()[layout];
  const auto& live = InputSystem::devices();
  const bool alive = std::find(live.begin(), live.end(), shared.device) != live.end();
  // Testing alive first keeps a dangling pointer from being dereferenced.
  if (!alive || shared.device->deviceId() != shared.deviceId) shared = {};  // removed elsewhere
  if (!shared.device && (shared.device = NewDevice(layout))) shared.deviceId = shared.device->deviceId();
  if (shared.device) {
    const auto found = InputControlPath::Match(shared.device, parts, 1);
    if (!found.empty()) {
      device_ = shared.device;
      deviceId_ = device_->deviceId();
      control_ = found.front();
      ++shared.users;
      return;
    }
  }
  // With no users, neither the device nor its entry may stay behind; otherwise other controls
  // still need both.
  if (shared.users == 0) {
    if (shared.device) InputSystem::RemoveDevice(shared.device);
    SharedDevices().erase(layout);
  }
  Debug::LogError("OnScreenControl: no control at '" + controlPath_ + "' on " + name());
}

void OnScreenControl::OnDisable() {
  // Never bound, or the device is gone: there is nothing to release, and the next OnEnable for the
  // layout resets a stale entry.
  if (!control()) {
    device_ = nullptr;
    control_ = nullptr;
    return;
  }
  // Lets go of the control for others sharing the device; for the last user, RemoveDevice drops
  // this queued zero along with the device.
  if (control_->isVector())
    SendValueToControl(Vector2::zero());
  else
    SendValueToControl(0.0f);
  for (auto it = SharedDevices().begin(); it != SharedDevices().end(); ++it) {
    if (it->second.device != device_) continue;
    if (--it->second.users == 0) {
      InputSystem::RemoveDevice(device_);
      SharedDevices().erase(it);
    }
    // Erasing makes the iterator invalid, so the loop must not advance it.
    break;
  }
  device_ = nullptr;
  control_ = nullptr;
}

bool OnScreenControl::DeviceAlive() const {
  if (!device_) return false;
  for (const InputDevice* d : InputSystem::devices())
    if (d == device_ && d->deviceId() == deviceId_) return true;
  return false;
}

void OnScreenControl::SendValueToControl(float value) {
  if (InputControl* c = control()) InputSystem::QueueValue(*c, value);
}

void OnScreenControl::SendValueToControl(const Vector2& value) {
  if (InputControl* c = control()) InputSystem::QueueValue(*c, value);
}

void OnScreenControl::ResetStatics() { SharedDevices().clear(); }

}  // namespace engine
