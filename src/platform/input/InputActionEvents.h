#pragma once
// Tells handlers bound in content when an input action starts, performs or cancels: the action named
// `action` ("UI/Navigate": map and action, or an action name alone, which any map matches) of whichever
// action set has it enabled. It listens while it is enabled.

#include <string>

#include "platform/core/Component.h"
#include "platform/input/InputAction.h"
#include "platform/reflection/PersistentEvent.h"

namespace engine {

class InputActionEvents final : public Behaviour {
  VANTREL_TYPE(InputActionEvents, Behaviour)

 public:
  using CallbackContext = InputAction::CallbackContext;

  InputActionEvents() = default;

  std::string action;

  PersistentEvent<const CallbackContext&> started;
  PersistentEvent<const CallbackContext&> performed;
  PersistentEvent<const CallbackContext&> canceled;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool Matches(const InputAction& candidate) const;
  void OnActionChanged(const CallbackContext& context);

  int subscription_ = 0;
};

}  // namespace engine
