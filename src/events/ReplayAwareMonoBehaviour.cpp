/*
 * Lists instances from Awake to OnDestroy and switches them together through SetAllEnabled. An
 * instance that has not run Awake is not listed, so it is not switched.
 */
#include "events/ReplayAwareMonoBehaviour.h"

#include "platform/reflection/TypeBuilder.h"

namespace VantrelSync {

VANTREL_REFLECT(ReplayAwareMonoBehaviour) {
  type.Method("DisableAll", &ReplayAwareMonoBehaviour::DisableAll);
  type.Method("EnableAll", &ReplayAwareMonoBehaviour::EnableAll);
}

void ReplayAwareMonoBehaviour::Awake() { behaviours.emplace_back(this); }

void ReplayAwareMonoBehaviour::OnDestroy() {
  std::erase_if(behaviours, [this](const engine::Ref<ReplayAwareMonoBehaviour>& entry) { return entry.get() == this; });
}

void ReplayAwareMonoBehaviour::DisableAll() { SetAllEnabled(false); }

void ReplayAwareMonoBehaviour::EnableAll() { SetAllEnabled(true); }

void ReplayAwareMonoBehaviour::SetAllEnabled(bool enabled) {
  // A copy: an enable or disable hook may create or destroy instances.
  const std::vector<engine::Ref<ReplayAwareMonoBehaviour>> current = behaviours;
  // An instance destroyed earlier in the pass reads as null and is skipped; one created during it
  // is not in the copy and keeps its own state.
  for (const engine::Ref<ReplayAwareMonoBehaviour>& behaviour : current)
    if (behaviour) behaviour->SetEnabled(enabled);
}

void ReplayAwareMonoBehaviour::ResetStatics() { behaviours.clear(); }

}  // namespace VantrelSync
