#include "presentation/ui/UIState.h"

#include "connection/ClientCore.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "presentation/ui/ActiveOnUIState.h"
#include "replication/ClientState.h"

void UIState::OnSceneLoaded() {
  std::vector<engine::Ref<ActiveOnUIState>> found;
  for (ActiveOnUIState* component : engine::FindObjectsOfType<ActiveOnUIState>(true)) found.emplace_back(component);
  listActiveOnUIState = std::move(found);
}

namespace {

// Nothing selected, or the selection is hidden: keyboard and gamepad would have nothing to move from.
bool NeedsSelection(const engine::EventSystem& events) {
  const engine::GameObject* selected = events.currentSelectedGameObject();
  return !selected || !selected->activeInHierarchy();
}

}  // namespace

void UIState::SetUIState(ClientUIMode mode) {
  if (!listActiveOnUIState) return;
  engine::EventSystem* events = engine::EventSystem::current();
  for (const engine::Ref<ActiveOnUIState>& entry : *listActiveOnUIState) {
    ActiveOnUIState* component = entry.get();
    if (!component) continue;
    const bool shown = component->activeUIMode == mode;
    component->gameObject()->SetActive(shown);
    if (!shown || !navigated || !events || !NeedsSelection(*events)) continue;
    if (auto* control = component->gameObject()->GetComponentInChildren<engine::Selectable>())
      events->SetSelectedGameObject(control->gameObject());
  }
  if (!events) return;
  const engine::GameObject* selected = events->currentSelectedGameObject();
  if (selected && !selected->activeInHierarchy()) events->SetSelectedGameObject(nullptr);
}

void UIState::OnFirstNavigate() {
  if (navigated) return;
  ClientCore::ConsoleMessage("Navigate detected, enabling menu auto-select on open.");
  navigated = true;
  if (clientState) SetUIState(clientState->clientUIMode());
}

void UIState::ResetStatics() {
  clientState = nullptr;
  listActiveOnUIState.reset();
  navigated = false;
}

void UIState::OnDestroy() {
  clientState = nullptr;
  listActiveOnUIState.reset();
}

VANTREL_REFLECT(UIState) {
  type.StaticField("navigated", &UIState::navigated);
  type.Method("OnSceneLoaded", &UIState::OnSceneLoaded);
  type.Method("SetUIState", &UIState::SetUIState);
  type.Method("OnFirstNavigate", &UIState::OnFirstNavigate);
}
