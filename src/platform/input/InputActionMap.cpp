/*
 * Keeps one map's actions and bindings in the order they were added. Bindings refer to actions by
 * name, so a new binding makes the enabled actions resolve again. The map stores no enabled flag
 * of its own: its state is derived from its actions.
 */
#include "platform/input/InputActionMap.h"

#include <stdexcept>

#include "platform/input/InputActionAsset.h"

namespace engine {

InputActionMap::InputActionMap(InputActionAsset* asset, std::string name, std::string id)
    : asset_(asset), name_(std::move(name)), id_(std::move(id)) {}

// Does not check for duplicates; ReadMap does so beforehand. The action keeps a pointer to this
// map.
InputAction* InputActionMap::AddAction(std::string name, std::string id, InputActionType type,
                                       std::string expectedControlType, bool initialStateCheck) {
  actions_.push_back(std::make_unique<InputAction>(this, std::move(name), std::move(id), type,
                                                   std::move(expectedControlType), initialStateCheck));
  actionList_.push_back(actions_.back().get());
  return actionList_.back();
}

// Growing bindings_ may move its elements, so pointers to bindings taken earlier can become
// invalid. Every enabled action is refreshed, not just the one named.
void InputActionMap::AddBinding(InputBinding binding) {
  bindings_.push_back(std::move(binding));
  for (InputAction* action : actionList_)
    if (action->enabled()) action->Refresh();
}

// One enabled action is enough; an empty map reports false.
bool InputActionMap::enabled() const {
  for (const InputAction* action : actionList_)
    if (action->enabled()) return true;
  return false;
}

void InputActionMap::Enable() {
  for (InputAction* action : actionList_) action->Enable();
}

void InputActionMap::Disable() {
  for (InputAction* action : actionList_) action->Disable();
}

InputAction* InputActionMap::FindAction(const std::string& name, bool throwIfNotFound) const {
  for (InputAction* action : actionList_)
    if (action->name() == name) return action;
  if (throwIfNotFound) {
    // A map may have no asset, in which case the message leaves that part out.
    const std::string owner = asset_ ? " in '" + asset_->name() + "'" : std::string();
    throw std::invalid_argument("Cannot find action '" + name + "' in map '" + name_ + "'" + owner);
  }
  return nullptr;
}

}  // namespace engine
