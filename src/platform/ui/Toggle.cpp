/*
 * Switches a toggle on or off and keeps its group in step. group_ is the chosen group, while
 * joined_ is the one it is registered with, held only while the toggle is shown; Set consults
 * joined_, so a hidden toggle changes without regard to its group.
 */
#include "platform/ui/Toggle.h"

#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/ToggleGroup.h"

namespace engine {

void Toggle::SetGroup(ToggleGroup* group) {
  group_ = group;
  // A hidden toggle only remembers the group; OnEnable joins it later.
  if (isActiveAndEnabled()) JoinGroup(group);
}

void Toggle::JoinGroup(ToggleGroup* group) {
  // Prevents a second registration with the same group.
  if (joined_.get() == group) return;
  if (ToggleGroup* old = joined_.get()) old->Unregister(this);
  joined_ = group;
  if (!group) return;
  group->Register(this);
  // A toggle that arrives switched on takes over from the group's other members.
  if (isOn_) group->NotifyToggleOn(this, true);
}

void Toggle::OnEnable() { JoinGroup(group_.get()); }

void Toggle::OnDisable() { JoinGroup(nullptr); }

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  ToggleGroup* group = joined_.get();
  const bool grouped = group && group->isActiveAndEnabled();
  // The last toggle on in a group that does not allow switching off stays on.
  if (!on && grouped && !group->allowSwitchOff()) {
    bool another = false;
    for (Toggle* t : group->ActiveToggles()) another = another || t != this;
    if (!another) return;
  }
  // Stored before the calls below, so the group and the listeners already read the new state.
  isOn_ = on;
  if (on && grouped) group->NotifyToggleOn(this, notify);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::Press() {
  if (!IsInteractable()) return;
  SetIsOn(!isOn_);
}

VANTREL_REFLECT(Toggle) {
  type.Event("onValueChanged", &Toggle::onValueChanged);
  type.Property("isOn", &Toggle::isOn, &Toggle::SetIsOn);
  type.Property("group", &Toggle::group, &Toggle::SetGroup);
  type.Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
  type.Method("Press", &Toggle::Press);
}

}  // namespace engine
