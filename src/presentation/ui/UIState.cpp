/*
 * Keeps lists of interface components and switches their objects on or off. OnSceneLoaded fills
 * the lists, and until then Update and SetUIState do nothing. SetUIState also looks after the
 * selected control, but picks one only after OnFirstNavigate has recorded navigation input. Lists,
 * client state and navigation flag are static and so shared by all instances, while clicks pass
 * through an instance to the registered client state.
 */
#include "presentation/ui/UIState.h"

#include <memory>

#include "connection/ClientCore.h"
#include "events/EventClientUIAction.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ui/ActiveOnTextNotEmpty.h"
#include "presentation/ui/ActiveOnTouchScreen.h"
#include "presentation/ui/ActiveOnUIState.h"
#include "replication/ClientState.h"

namespace {

// Inactive objects are included, since a hidden object must be in the list to be shown later.
template <class T>
std::vector<engine::Ref<T>> FindAll() {
  std::vector<engine::Ref<T>> found;
  for (T* component : engine::FindObjectsOfType<T>(true)) found.emplace_back(component);
  return found;
}

// Nothing selected, or the selection is hidden: keyboard and gamepad would have nothing to move from.
bool NeedsSelection(const engine::EventSystem& events) {
  const engine::GameObject* selected = events.currentSelectedGameObject();
  return !selected || !selected->activeInHierarchy();
}

}  // namespace

void UIState::OnSceneLoaded() {
  const bool mobile = engine::Application::isMobilePlatform();
  for (ActiveOnTouchScreen* component : engine::FindObjectsOfType<ActiveOnTouchScreen>(true))
    component->gameObject()->SetActive(mobile);
  listActiveOnTextNotEmpty = FindAll<ActiveOnTextNotEmpty>();
  listActiveOnUIState = FindAll<ActiveOnUIState>();
}

void UIState::Update() {
  if (!listActiveOnTextNotEmpty) return;
  for (const engine::Ref<ActiveOnTextNotEmpty>& entry : *listActiveOnTextNotEmpty) {
    const ActiveOnTextNotEmpty* component = entry.get();
    const engine::TextLabel* text = component ? component->targetText.get() : nullptr;
    // Without a component or a text to watch, the object keeps its current state.
    if (text) component->gameObject()->SetActive(!text->text().empty());
  }
}

void UIState::SetUIState(ClientUIMode mode) {
  if (!listActiveOnUIState) return;
  engine::EventSystem* events = engine::EventSystem::current();
  for (const engine::Ref<ActiveOnUIState>& entry : *listActiveOnUIState) {
    ActiveOnUIState* component = entry.get();
    if (!component) continue;
    const bool shown = component->activeUIMode == mode;
    component->gameObject()->SetActive(shown);
    // A selection that is still visible is left alone, so once one shown group has supplied a
    // visible control, later groups do not take it over.
    if (!shown || !navigated || !events || !NeedsSelection(*events)) continue;
    if (auto* control = component->gameObject()->GetComponentInChildren<engine::Selectable>())
      events->SetSelectedGameObject(control->gameObject());
  }
  if (!events) return;
  const engine::GameObject* selected = events->currentSelectedGameObject();
  // Runs after the loop because a later entry may have hidden the selected object; a hidden
  // selection is cleared even when navigation has not been used.
  if (selected && !selected->activeInHierarchy()) events->SetSelectedGameObject(nullptr);
}

void UIState::OnFirstNavigate() {
  if (navigated) return;
  ClientCore::ConsoleMessage("Navigate detected, enabling menu auto-select on open.");
  navigated = true;
  // Applies the current mode again, so a menu that is already open gets its selected control now
  // and not at the next mode change.
  if (clientState) SetUIState(clientState->clientUIMode());
}

void UIState::OnClickedHandler(engine::Button* button) {
  if (!clientState || !button) return;
  auto action = std::make_unique<VantrelSync::EventClientUIAction>();
  // The object's name is what the server receives, so renaming a button's object changes the
  // action sent.
  action->action = button->gameObject()->name();
  clientState->AddClientEvent(std::move(action), true);
}

// Unlike OnDestroy, this also forgets that navigation was used.
void UIState::ResetStatics() {
  clientState = nullptr;
  listActiveOnTextNotEmpty.reset();
  listActiveOnUIState.reset();
  navigated = false;
}

void UIState::OnDestroy() {
  clientState = nullptr;
  listActiveOnTextNotEmpty.reset();
  listActiveOnUIState.reset();
}

VANTREL_REFLECT(UIState) {
  type.StaticField("navigated", &UIState::navigated);
  type.Method("OnSceneLoaded", &UIState::OnSceneLoaded);
  type.Method("SetUIState", &UIState::SetUIState);
  type.Method("OnFirstNavigate", &UIState::OnFirstNavigate);
  type.Method("OnClickedHandler", &UIState::OnClickedHandler);
}
