/*
 * Tracks the selected object and turns clicks and submits into calls on its selectable controls.
 * Enabled systems queue in a static list whose front is the current one. A click gathers hits from
 * the ray casters, sorts them, climbs from the topmost hit to a control, and moves the selection
 * before clicking it. Selection changes pass through SetSelectedGameObject, whose flag refuses a
 * second change asked for by a callback.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Selectable.h"

namespace engine {

std::vector<EventSystem*> EventSystem::systems_;

EventSystem* EventSystem::current() { return systems_.empty() ? nullptr : systems_.front(); }

void EventSystem::OnEnable() {
  if (std::find(systems_.begin(), systems_.end(), this) == systems_.end()) systems_.push_back(this);
}

// When the front system leaves, the one enabled next after it becomes current.
void EventSystem::OnDisable() { std::erase(systems_, this); }

void EventSystem::Start() {
  if (GameObject* first = firstSelected_.get()) SetSelectedGameObject(first);
}

void EventSystem::SetSelectedGameObject(GameObject* selected) {
  // Tested before the same-object check, so even asking for the unchanged selection is refused and
  // logged during a change.
  if (alreadySelecting_) {
    Debug::LogError("Attempting to select " + (selected ? selected->name() : std::string("nothing")) +
                    " while already selecting an object.");
    return;
  }
  if (selected == selected_.get()) return;
  alreadySelecting_ = true;
  if (GameObject* old = selected_.get())
    for (Selectable* control : old->GetComponents<Selectable>()) control->OnDeselect();
  // Set between the two rounds of callbacks: OnDeselect still sees the old object as selected,
  // OnSelect already sees the new one.
  selected_ = selected;
  if (selected)
    for (Selectable* control : selected->GetComponents<Selectable>()) control->OnSelect();
  alreadySelecting_ = false;
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPosition) const {
  std::vector<RaycastResult> results;
  for (const GraphicRaycaster* raycaster : GraphicRaycaster::all()) raycaster->Raycast(screenPosition, results);
  // Sorting order outweighs the rest: a hit with order 1 and depth 0 comes before one with order 0
  // and depth 9. The stable sort leaves full ties in the order they were gathered.
  std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.renderOrder != b.renderOrder) return a.renderOrder > b.renderOrder;
    return a.depth > b.depth;
  });
  return results;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const auto pointer = pointers_.find(pointerId);
  return pointer != pointers_.end() && !RaycastAll(pointer->second).empty();
}

void EventSystem::Click(const Vector2& screenPosition) {
  const std::vector<RaycastResult> hits = RaycastAll(screenPosition);
  // Only the topmost hit counts, so a graphic with no control on or above it blocks the controls
  // drawn behind it.
  Selectable* control = hits.empty() ? nullptr : hits.front().gameObject->GetComponentInParent<Selectable>();
  GameObject* target = control ? control->gameObject() : nullptr;
  // Clicking the control that is already selected skips this, so a text field being edited keeps
  // its focus. Clicking a different control that is not interactable still clears the old
  // selection.
  if (target != selected_.get()) SetSelectedGameObject(nullptr);
  if (!control || !control->IsInteractable()) return;
  SetSelectedGameObject(target);
  control->OnClick();
}

void EventSystem::Submit() {
  GameObject* selected = selected_.get();
  if (!selected) return;
  for (Selectable* control : selected->GetComponents<Selectable>())
    if (control->IsInteractable()) control->OnSubmit();
}

VANTREL_REFLECT(EventSystem) {
  type.StaticProperty("current", &EventSystem::current);
  type.Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject);
  type.Property("firstSelectedGameObject", &EventSystem::firstSelectedGameObject,
                &EventSystem::SetFirstSelectedGameObject);
  type.Property("alreadySelecting", &EventSystem::alreadySelecting);
  type.Method("SetSelectedGameObject", &EventSystem::SetSelectedGameObject);
  type.Method("IsPointerOverGameObject", &EventSystem::IsPointerOverGameObject);
  type.Method("Submit", &EventSystem::Submit);
}

}  // namespace engine
