/*
 * Keeps the registered toggles exclusive. Toggles enter and leave the list as they are shown and
 * hidden, and report turning on through NotifyToggleOn, which switches off the rest.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/Toggle.h"

namespace engine {

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> on;
  for (const Ref<Toggle>& t : toggles_)
    if (t && t->isOn()) on.push_back(t.get());
  return on;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const bool allow = allowSwitchOff_;
  // Toggle::Set refuses to turn off the last one on while this is false, so it is raised for the
  // loop and then put back.
  allowSwitchOff_ = true;
  for (Toggle* t : ActiveToggles()) t->Set(false, notify);
  allowSwitchOff_ = allow;
}

void ToggleGroup::EnsureValidState() {
  if (allowSwitchOff_) return;
  std::vector<Toggle*> on = ActiveToggles();
  if (on.empty()) {
    for (const Ref<Toggle>& t : toggles_)
      if (t) {
        // SetIsOn tells the toggle's listeners, and one toggle is enough, so the search ends here.
        t->SetIsOn(true);
        return;
      }
    return;
  }
  // With several on, the one that joined first stays on and the others go off.
  NotifyToggleOn(on.front(), true);
}

void ToggleGroup::Register(Toggle* toggle) {
  const auto member = [toggle](const Ref<Toggle>& t) { return t.get() == toggle; };
  if (std::none_of(toggles_.begin(), toggles_.end(), member)) toggles_.push_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
  // Empty references are swept out along with the leaving toggle.
  std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  const std::vector<Ref<Toggle>> members = toggles_;  // listeners may change the membership
  for (const Ref<Toggle>& t : members)
    if (t && t.get() != toggle && t->isOn()) {
      // Written directly, which skips the last-one-on check in Toggle::Set; the listeners are
      // therefore told here.
      t->isOn_ = false;
      if (notify) t->onValueChanged.Invoke(false);
    }
}

VANTREL_REFLECT(ToggleGroup) {
  type.Property("allowSwitchOff", &ToggleGroup::allowSwitchOff, &ToggleGroup::SetAllowSwitchOff);
  type.Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn);
  type.Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
  type.Method("EnsureValidState", &ToggleGroup::EnsureValidState);
}

}  // namespace engine
