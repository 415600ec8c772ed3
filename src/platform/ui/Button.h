#pragma once
// A push button: Press (a click or a submit while selected) tells the onClick listeners.

#include "platform/reflection/PersistentEvent.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Button final : public Selectable {
  VANTREL_TYPE(Button, Selectable)

 public:
  Button() = default;

  PersistentEvent<> onClick;

  // Clicks the button; nothing while it is hidden or not interactable.
  void Press();

 protected:
  void OnClick() override { Press(); }
  void OnSubmit() override { Press(); }
};

}  // namespace engine
