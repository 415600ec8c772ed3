/*
 * Turns a press into one onClick notification, ignored while not interactable, and registers both
 * for reflection.
 */
#include "platform/ui/Button.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Invoke();
}

VANTREL_REFLECT(Button) {
  type.Event("onClick", &Button::onClick);
  type.Method("Press", &Button::Press);
}

}  // namespace engine
