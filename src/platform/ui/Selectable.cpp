/*
 * Hands this control's object to the current event system as its selection, and exposes the
 * control's state to reflection.
 */
#include "platform/ui/Selectable.h"

#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/EventSystem.h"

namespace engine {

void Selectable::Select() {
  EventSystem* system = EventSystem::current();
  // A request made during a selection change is dropped, not queued.
  if (!system || system->alreadySelecting()) return;
  system->SetSelectedGameObject(gameObject());
}

VANTREL_REFLECT(Selectable) {
  type.Property("interactable", &Selectable::interactable, &Selectable::SetInteractable);
  type.Property("targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic);
  type.Method("IsInteractable", &Selectable::IsInteractable);
  type.Method("Select", &Selectable::Select);
}

}  // namespace engine
