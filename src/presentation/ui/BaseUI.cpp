/*
 * Runs a message box with an OK and an optional cancel button, and passes screen turns on to other
 * components. Opening the box stores the button actions; a click closes the box and then runs the
 * stored action. References are tested before use, so a screen that lacks some of the box's parts
 * simply skips them. The orientation is polled and compared with the last one passed on, so the
 * list of components is walked only on a change.
 */
#include "presentation/ui/BaseUI.h"

#include <utility>

#include "platform/core/Engine.h"
#include "platform/reflection/TypeBuilder.h"
#include "presentation/ui/ActiveOnOrientation.h"

namespace {

void SetLabel(const engine::Ref<engine::TextLabel>& label, const std::string& text) {
  if (engine::TextLabel* shown = label.get()) shown->SetText(text);
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* target = object.get()) target->SetActive(shown);
}

// Taken out before it runs, so an action that opens another box keeps that box's action.
void RunOnce(std::function<void()>& remembered) {
  std::function<void()> action = std::move(remembered);
  remembered = nullptr;
  if (action) action();
}

}  // namespace

// The stored OK action is replaced, not queued: opening a second box before the first is answered
// drops the first one's action.
void BaseUI::ShowBox(const std::string& message, std::function<void()> onOK, const std::string& textOK) {
  SetLabel(messageBoxText, message);
  Show(messageBox, true);
  messageBoxOKAction = std::move(onOK);
  SetLabel(messageBoxOKText, textOK);
}

void BaseUI::OpenMessageBox(const std::string& message, std::function<void()> onOK, const std::string& textOK) {
  ShowBox(message, std::move(onOK), textOK);
  Show(messageBoxCancel, false);
}

// The cancel button is shown again here because an earlier one-button box may have hidden it.
void BaseUI::OpenRetryBox(const std::string& message, std::function<void()> onOK, const std::string& ok_text,
                          const std::string& cancel_text, std::function<void()> onCancel) {
  ShowBox(message, std::move(onOK), ok_text);
  Show(messageBoxCancel, true);
  SetLabel(messageBoxCancelText, cancel_text);
  messageBoxCancelAction = std::move(onCancel);
}

void BaseUI::CloseMessageBox() { Show(messageBox, false); }

// The box closes before the action runs; the other way round, a box opened by the action would be
// hidden at once.
void BaseUI::OnMessageBoxOKClicked() {
  CloseMessageBox();
  RunOnce(messageBoxOKAction);
}

void BaseUI::OnMessageBoxCancelClicked() {
  CloseMessageBox();
  RunOnce(messageBoxCancelAction);
}

void BaseUI::UpdateOrientation() {
  const engine::ScreenOrientation orientation = engine::Screen::orientation();
  if (orientation == lastOrientation) return;
  // Searched for at the first change and kept from then on, so components created later are not
  // told of a turn.
  if (!listActiveOnOrientation) {
    listActiveOnOrientation.emplace();
    for (ActiveOnOrientation* component : engine::FindObjectsOfType<ActiveOnOrientation>(true))
      listActiveOnOrientation->emplace_back(component);
  }
  for (const engine::Ref<ActiveOnOrientation>& component : *listActiveOnOrientation)
    if (component) component->OrientationChanged(orientation);
  lastOrientation = orientation;
}

VANTREL_REFLECT(BaseUI) {
  type.Field("messageBox", &BaseUI::messageBox);
  type.Field("messageBoxText", &BaseUI::messageBoxText);
  type.Field("messageBoxCancel", &BaseUI::messageBoxCancel);
  type.Field("messageBoxOKText", &BaseUI::messageBoxOKText);
  type.Field("messageBoxCancelText", &BaseUI::messageBoxCancelText);
  type.Method("CloseMessageBox", &BaseUI::CloseMessageBox);
  type.Method("OnMessageBoxOKClicked", &BaseUI::OnMessageBoxOKClicked);
  type.Method("OnMessageBoxCancelClicked", &BaseUI::OnMessageBoxCancelClicked);
  type.Method("UpdateOrientation", &BaseUI::UpdateOrientation);
}
