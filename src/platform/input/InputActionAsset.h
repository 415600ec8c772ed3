#pragma once
// A set of action maps read from a JSON description:
//   { "name": ..., "maps": [ { "name", "id", "actions": [ { "name", "type" ("Value" | "Button" |
//     "PassThrough"), "id", "expectedControlType", "processors", "interactions", "initialStateCheck" } ],
//     "bindings": [ { "name", "id", "path", "interactions", "processors", "groups", "action",
//     "isComposite", "isPartOfComposite" } ] } ],
//     "controlSchemes": [ { "name", "bindingGroup", "devices": [ { "devicePath", "isOptional" } ] } ] }
// A composite binding ("2DVector", optionally "2DVector(mode=0|1|2)") is followed by its part bindings
// ("up", "down", "left", "right").

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/InputActionMap.h"

namespace engine {

class InputDevice;

struct InputControlScheme {
  struct DeviceRequirement {
    std::string controlPath;
    bool isOptional = false;
  };
  std::string name;
  std::string bindingGroup;
  std::vector<DeviceRequirement> deviceRequirements;
};

class InputActionAsset {
 public:
  // Throws std::invalid_argument when the text is not such a description.
  static std::unique_ptr<InputActionAsset> FromJson(const std::string& json);

  explicit InputActionAsset(std::string name) : name_(std::move(name)) {}
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<InputActionMap*>& actionMaps() const { return mapList_; }
  const std::vector<InputControlScheme>& controlSchemes() const { return controlSchemes_; }
  InputActionMap* AddActionMap(std::string name, std::string id);
  // Every action, map by map.
  std::vector<InputAction*> actions() const;

  // Null when missing, or std::invalid_argument when asked to throw.
  InputActionMap* FindActionMap(const std::string& name, bool throwIfNotFound = false) const;
  // "Map/Action", or an action name searched in every map.
  InputAction* FindAction(const std::string& nameOrPath, bool throwIfNotFound = false) const;

  void Enable();
  void Disable();

  // Only bindings carrying this group tag are used; none restricts nothing.
  const std::optional<std::string>& bindingMask() const { return bindingMask_; }
  void SetBindingMask(std::optional<std::string> group);
  // Only controls of these devices are used; none means every device.
  const std::optional<std::vector<InputDevice*>>& devices() const { return devices_; }
  void SetDevices(std::optional<std::vector<InputDevice*>> devices);

 private:
  void RefreshActions();

  std::string name_;
  std::vector<std::unique_ptr<InputActionMap>> maps_;
  std::vector<InputActionMap*> mapList_;
  std::vector<InputControlScheme> controlSchemes_;
  std::optional<std::string> bindingMask_;
  std::optional<std::vector<InputDevice*>> devices_;
};

}  // namespace engine
