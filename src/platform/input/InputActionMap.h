#pragma once
// A named group of actions with their bindings, enabled and disabled as a whole.

#include <memory>
#include <string>
#include <vector>

#include "platform/input/InputAction.h"
#include "platform/input/InputBinding.h"

namespace engine {

class InputActionAsset;

class InputActionMap {
 public:
  InputActionMap(InputActionAsset* asset, std::string name, std::string id);
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionAsset* asset() const { return asset_; }
  const std::vector<InputAction*>& actions() const { return actionList_; }
  const std::vector<InputBinding>& bindings() const { return bindings_; }

  InputAction* AddAction(std::string name, std::string id, InputActionType type, std::string expectedControlType,
                         bool initialStateCheck);
  void AddBinding(InputBinding binding);

  // True while any of its actions is enabled.
  bool enabled() const;
  void Enable();
  void Disable();

  // Null when missing, or std::invalid_argument naming the action and the map when asked to throw.
  InputAction* FindAction(const std::string& name, bool throwIfNotFound = false) const;

 private:
  InputActionAsset* asset_;
  std::string name_;
  std::string id_;
  std::vector<std::unique_ptr<InputAction>> actions_;
  std::vector<InputAction*> actionList_;
  std::vector<InputBinding> bindings_;
};

}  // namespace engine
