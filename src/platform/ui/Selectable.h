#pragma once
// The base of the controls a player can use (buttons, toggles, text fields, drop-downs, sliders): whether
// it can be used now, and the selection by the event system (keyboard and gamepad focus).

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"

namespace engine {

class EventSystem;

class Selectable : public Behaviour {
  VANTREL_TYPE(Selectable, Behaviour)

 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  // The graphic that shows the control's state (and catches its pointer rays).
  Graphic* targetGraphic() const { return targetGraphic_.get(); }
  void SetTargetGraphic(Graphic* graphic) { targetGraphic_ = graphic; }

  // Usable: interactable and shown.
  bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }
  // Makes this the event system's selected object (nothing while a selection change is under way).
  void Select();

 protected:
  Selectable() = default;

  // The event system's selection moved to (away from) this object.
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
  // A pointer clicked the control while it was usable.
  virtual void OnClick() {}
  // The submit key (Enter, the gamepad's confirm button) while the control was selected and usable.
  virtual void OnSubmit() {}

 private:
  friend class EventSystem;

  bool interactable_ = true;
  Ref<Graphic> targetGraphic_;
};

}  // namespace engine
