#pragma once
// Makes its toggles exclusive: at most one is on, and exactly one when switching off is not allowed.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {

class Toggle;

class ToggleGroup final : public MonoBehaviour {
  VANTREL_TYPE(ToggleGroup, MonoBehaviour)

 public:
  ToggleGroup() = default;

  bool allowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool allow) { allowSwitchOff_ = allow; }

  bool AnyTogglesOn() const;
  // The shown member toggles that are on, in the order they joined.
  std::vector<Toggle*> ActiveToggles() const;
  // Turns every member off, even when switching off is not allowed (until one is turned on again).
  void SetAllTogglesOff(bool notify = true);
  // Keeps exactly one toggle on when switching off is not allowed: the first one on, else the first.
  void EnsureValidState();

 protected:
  void Start() override { EnsureValidState(); }

 private:
  friend class Toggle;

  void Register(Toggle* toggle);
  void Unregister(Toggle* toggle);
  // `toggle` turned on: every other member turns off.
  void NotifyToggleOn(Toggle* toggle, bool notify);

  bool allowSwitchOff_ = false;
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
