#include "presentation/ui/UIState.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "presentation/ui/ActiveOnUIState.h"

void UIState::OnSceneLoaded() {
  std::vector<engine::Ref<ActiveOnUIState>> found;
  for (ActiveOnUIState* component : engine::FindObjectsOfType<ActiveOnUIState>(true)) found.emplace_back(component);
  listActiveOnUIState = std::move(found);
}

void UIState::SetUIState(ClientUIMode mode) {
  if (!listActiveOnUIState) return;
  for (const engine::Ref<ActiveOnUIState>& entry : *listActiveOnUIState)
    if (ActiveOnUIState* component = entry.get()) component->gameObject()->SetActive(component->activeUIMode == mode);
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
}
