#pragma once
// The input system: owns the devices, queues the input that scripts, tests and the window inject, and
// once per frame applies it in order, updating device state and the enabled actions (which notify
// their listeners as each piece of input arrives). Input queued during a frame shows in the next one.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Event.h"
#include "platform/input/InputAction.h"
// The owned devices are inline statics, so every user needs the complete device type.
#include "platform/input/InputDevice.h"
#include "platform/math/Vector2.h"

namespace engine {

class InputSystem {
 public:
  template <class T>
  static T* AddDevice() {
    auto device = std::make_unique<T>();
    T* raw = device.get();
    Add(std::move(device));
    return raw;
  }
  // Drops the device with its queued input; actions stop reading it.
  static void RemoveDevice(InputDevice* device);
  static const std::vector<InputDevice*>& devices() { return deviceList_; }

  // Injection: the control takes the value at the next Update.
  static void QueueValue(InputControl& control, float value);
  static void QueueValue(InputControl& control, const Vector2& value);
  // Any change of a device's state, applied in queue order at the next Update.
  static void QueueChange(InputDevice& device, std::function<void()> change);

  // Every started, performed and canceled notification of any action, after the action's own
  // listeners: lets a component follow an action of whichever action set is live.
  static inline Event<const InputAction::CallbackContext&> actionChanged;

  // Once per frame, before the behaviours update.
  static void Update();
  // Counts Update calls; "this frame" for buttons means "in the latest update".
  static int updateCount() { return updateCount_; }
  // Bumped when devices come or go, so actions find their controls again.
  static int devicesVersion() { return devicesVersion_; }

  static void ResetStatics();

 private:
  friend class InputAction;
  struct Queued {
    InputDevice* device;
    std::function<void()> change;
  };

  static void Add(std::unique_ptr<InputDevice> device);
  static void ActionEnabled(InputAction* action);
  static void ActionDisabled(InputAction* action);
  static void EvaluateActions();

  static inline std::vector<std::unique_ptr<InputDevice>> ownedDevices_;
  static inline std::vector<InputDevice*> deviceList_;
  static inline std::vector<Queued> queue_;
  static inline std::vector<InputAction*> enabledActions_;
  static inline int updateCount_ = 0;
  static inline int devicesVersion_ = 0;
  static inline int nextDeviceId_ = 1;
};

}  // namespace engine
