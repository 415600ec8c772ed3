#pragma once
// Binding paths: "<Gamepad>/leftStick", "<Touchscreen>/touch*/position", "*/{Submit}". The first part
// picks devices by layout ("*" for any), the rest walks down by control name (case-insensitive, "*"
// wildcards, aliases) or, as "{Usage}", finds descendants with that usage.

#include <string>
#include <vector>

namespace engine {

class InputControl;
class InputDevice;

class InputControlPath {
 public:
  // "<Gamepad>/dpad/up" -> "<Gamepad>", "dpad", "up"; a leading "/" is dropped.
  static std::vector<std::string> Split(const std::string& path);
  // Controls of `devices` that `path` names, in device order; empty when nothing matches.
  static std::vector<InputControl*> FindControls(const std::string& path, const std::vector<InputDevice*>& devices);
  static bool MatchesLayout(const std::string& part, const InputDevice& device);
  // Controls under `from` that parts[index..] name (`from` itself when no parts are left).
  static std::vector<InputControl*> Match(InputControl* from, const std::vector<std::string>& parts, size_t index);
  // Case-insensitive, "*" matching any run of characters.
  static bool Glob(const std::string& pattern, const std::string& text);
};

}  // namespace engine
