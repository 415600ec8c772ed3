#pragma once
// An on/off switch. In a toggle group, turning one on turns the others off; a group that does not allow
// switching off keeps one on.

#include "platform/core/Object.h"
#include "platform/reflection/PersistentEvent.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/ToggleGroup.h"

namespace engine {

class Toggle final : public Selectable {
  VANTREL_TYPE(Toggle, Selectable)

 public:
  Toggle() = default;

  // Told the new value whenever it changes.
  PersistentEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  // Changes the value (and the group) without telling the listeners.
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);

  // Flips the value, as a click does; nothing while hidden or not interactable.
  void Press();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnClick() override { Press(); }
  void OnSubmit() override { Press(); }

 private:
  friend class ToggleGroup;

  void Set(bool on, bool notify);
  // Leaves the joined group and joins `group` while shown.
  void JoinGroup(ToggleGroup* group);

  bool isOn_ = true;
  Ref<ToggleGroup> group_;
  Ref<ToggleGroup> joined_;  // the group this toggle is registered with, while shown
};

}  // namespace engine
