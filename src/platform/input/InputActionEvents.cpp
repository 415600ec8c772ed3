/*
 * Relays the input system's global action notifications to content-bound events. Subscribing on
 * enable and unsubscribing on disable bounds the listening; each notification is filtered by
 * action name, then passed to the event for its phase.
 */
#include "platform/input/InputActionEvents.h"

#include <string_view>

#include "platform/input/InputActionMap.h"
#include "platform/input/InputSystem.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {

void InputActionEvents::OnEnable() {
  subscription_ = InputSystem::actionChanged.Subscribe([this](const CallbackContext& c) { OnActionChanged(c); });
}

void InputActionEvents::OnDisable() {
  InputSystem::actionChanged.Unsubscribe(subscription_);
  subscription_ = 0;
}

// Compares views of the stored text without copying it. With "UI/Navigate" both map and action
// name must be equal, case included; without a slash the map is ignored.
bool InputActionEvents::Matches(const InputAction& candidate) const {
  const std::string_view path = action;
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) return path == candidate.name();
  const InputActionMap* map = candidate.actionMap();
  return map && path.substr(0, slash) == map->name() && path.substr(slash + 1) == candidate.name();
}

void InputActionEvents::OnActionChanged(const CallbackContext& context) {
  // A default-constructed context carries no action, so test that before dereferencing.
  if (!context.action || !Matches(*context.action)) return;
  switch (context.phase) {
    case InputActionPhase::Started: started.Invoke(context); break;
    case InputActionPhase::Performed: performed.Invoke(context); break;
    case InputActionPhase::Canceled: canceled.Invoke(context); break;
    case InputActionPhase::Disabled:
    case InputActionPhase::Waiting: break;
  }
}

VANTREL_REFLECT(InputActionEvents) {
  type.Field("action", &InputActionEvents::action);
  type.Event("started", &InputActionEvents::started);
  type.Event("performed", &InputActionEvents::performed);
  type.Event("canceled", &InputActionEvents::canceled);
}

}  // namespace engine
