/*
 * Gives typed access to the controls that the constructor creates, and tracks one gamepad as the
 * current one through the MakeCurrent and Removed overrides.
 */
#pragma once
// The gamepad: two sticks, two analog triggers, face and shoulder buttons, stick presses and the d-pad.
// Inject with InputSystem::QueueValue on its controls.

#include "platform/input/InputDevice.h"

namespace engine {

class Gamepad final : public InputDevice {
 public:
  Gamepad();
  // Null until a gamepad has been made current, and again after that one is removed, so check
  // before use.
  static Gamepad* current() { return current_; }

  StickControl& leftStick() const { return *leftStick_; }
  StickControl& rightStick() const { return *rightStick_; }
  ButtonControl& leftTrigger() const { return *leftTrigger_; }
  ButtonControl& rightTrigger() const { return *rightTrigger_; }
  ButtonControl& buttonNorth() const { return *north_; }
  ButtonControl& buttonEast() const { return *east_; }
  ButtonControl& buttonSouth() const { return *south_; }
  ButtonControl& buttonWest() const { return *west_; }
  ButtonControl& leftShoulder() const { return *leftShoulder_; }
  ButtonControl& rightShoulder() const { return *rightShoulder_; }
  // The control behind this accessor is named "leftStickPress", so a lookup by name needs that
  // spelling.
  ButtonControl& leftStickButton() const { return *leftStickPress_; }
  ButtonControl& rightStickButton() const { return *rightStickPress_; }
  ButtonControl& startButton() const { return *start_; }
  ButtonControl& selectButton() const { return *select_; }
  DpadControl& dpad() const { return *dpad_; }

 private:
  void MakeCurrent() override { current_ = this; }
  void Removed() override {
    // Removing another gamepad leaves the current one in place. No replacement is picked here; the
    // pointer stays null until MakeCurrent runs on some gamepad.
    if (current_ == this) current_ = nullptr;
  }

  static inline Gamepad* current_ = nullptr;
  // Set once in the constructor and dereferenced unchecked by the accessors.
  StickControl* leftStick_;
  StickControl* rightStick_;
  ButtonControl* leftTrigger_;
  ButtonControl* rightTrigger_;
  ButtonControl* north_;
  ButtonControl* east_;
  ButtonControl* south_;
  ButtonControl* west_;
  ButtonControl* leftShoulder_;
  ButtonControl* rightShoulder_;
  ButtonControl* leftStickPress_;
  ButtonControl* rightStickPress_;
  ButtonControl* start_;
  ButtonControl* select_;
  DpadControl* dpad_;
};

}  // namespace engine
