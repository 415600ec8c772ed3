/*
 * Keeps the devices, the queue of pending changes and the list of enabled actions as static state.
 * Each update first lets devices reset per-update values, then applies queued changes one at a
 * time, evaluating the enabled actions after each.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/input/InputAction.h"
#include "platform/input/InputDevice.h"

namespace engine {

void InputSystem::Add(std::unique_ptr<InputDevice> device) {
  // Ids start at 1 because 0 marks a device that was not added.
  device->deviceId_ = nextDeviceId_++;
  device->MakeCurrent();
  deviceList_.push_back(device.get());
  ownedDevices_.push_back(std::move(device));
  ++devicesVersion_;
}

void InputSystem::RemoveDevice(InputDevice* device) {
  auto owned =
      std::find_if(ownedDevices_.begin(), ownedDevices_.end(), [&](const auto& d) { return d.get() == device; });
  if (owned == ownedDevices_.end()) return;
  // Queued changes hold raw control pointers, so they must go before the device is freed.
  std::erase_if(queue_, [&](const Queued& q) { return q.device == device; });
  std::erase(deviceList_, device);
  ++devicesVersion_;
  device->Removed();
  // Actions holding its controls let go before the device is freed.
  for (InputAction* action : std::vector<InputAction*>(enabledActions_)) action->Refresh();
  ownedDevices_.erase(owned);
}

void InputSystem::QueueValue(InputControl& control, float value) {
  InputControl* target = &control;
  QueueChange(*control.device(), [target, value] { target->Write(value); });
}

void InputSystem::QueueValue(InputControl& control, const Vector2& value) {
  InputControl* target = &control;
  QueueChange(*control.device(), [target, value] { target->Write(value); });
}

void InputSystem::QueueChange(InputDevice& device, std::function<void()> change) {
  queue_.push_back({&device, std::move(change)});
}

void InputSystem::Update() {
  ++updateCount_;
  for (InputDevice* device : deviceList_) device->BeginUpdate();
  EvaluateActions();
  // Input queued by listeners during this update waits for the next one.
  std::vector<Queued> pending;
  pending.swap(queue_);
  for (Queued& q : pending) {
    // Evaluating after every change keeps short input visible: a button queued to 1 and then 0 is
    // seen pressed, then released, within one update.
    q.change();
    q.device->MakeCurrent();
    EvaluateActions();
  }
}

// The second lookup skips an action that an earlier listener disabled during this pass; one
// enabled meanwhile waits for the next pass.
void InputSystem::EvaluateActions() {
  // Copy: listeners may enable or disable actions.
  for (InputAction* action : std::vector<InputAction*>(enabledActions_))
    if (std::find(enabledActions_.begin(), enabledActions_.end(), action) != enabledActions_.end()) action->Evaluate();
}

void InputSystem::ActionEnabled(InputAction* action) {
  if (std::find(enabledActions_.begin(), enabledActions_.end(), action) == enabledActions_.end())
    enabledActions_.push_back(action);
}

void InputSystem::ActionDisabled(InputAction* action) { std::erase(enabledActions_, action); }

void InputSystem::ResetStatics() {
  queue_.clear();
  enabledActions_.clear();
  actionChanged.Clear();
  for (InputDevice* device : deviceList_) device->Removed();
  deviceList_.clear();
  ownedDevices_.clear();
  updateCount_ = 0;
  devicesVersion_ = 0;
  nextDeviceId_ = 1;
}

}  // namespace engine
