// The message box of the heads-up display: one box with an OK button and an optional cancel button. It
// puts the player in the ModelDialog mode while it is open and returns to the mode from before when it
// closes, before its action runs. Without a message box in the scene the box is printed instead (as one
// log line naming its text and buttons, or through onHeadlessDialog). Either way headlessDialogAnswer,
// when set, presses the chosen button.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/Debug.h"
#include "platform/ui/TextLabel.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"

namespace {

// Answers given while another answer's action runs; they run after it, in order, so an action that
// opens a box never runs inside itself.
std::deque<std::function<void()>> pendingAnswers;
bool answering = false;

// "Dialog: Connection Refused:\nThe server is full [OK]": line breaks written as \n keep it one line.
std::string DialogLine(const std::string& text, const std::vector<std::string>& buttons) {
  std::string line = "Dialog: ";
  for (const char c : text) {
    if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  for (const std::string& button : buttons) line += " [" + button + "]";
  return line;
}

void RunAnswers() {
  answering = true;
  while (!pendingAnswers.empty()) {
    std::function<void()> answer = std::move(pendingAnswers.front());
    pendingAnswers.pop_front();
    try {
      if (answer) answer();
    } catch (...) {
      pendingAnswers.clear();
      answering = false;
      throw;
    }
  }
  answering = false;
}

// The HUD that shows boxes itself, or null when boxes are printed.
HUDUI* BoxHUD() {
  HUDUI* hud = HUDUI::instance.get();
  return hud && hud->messageBox ? hud : nullptr;
}

}  // namespace

void HUDUI::OpenBox(const std::string& text, const std::string& okText, const std::string* cancelText,
                    std::function<void()> onOK, std::function<void()> onCancel) {
  std::vector<std::string> buttons{okText};
  if (cancelText) buttons.push_back(*cancelText);
  HUDUI* hud = BoxHUD();
  if (onHeadlessDialog) {
    onHeadlessDialog(text, buttons);
  } else if (!hud) {
    engine::Debug::Log(DialogLine(text, buttons));
  }

  std::vector<std::function<void()>> presses;
  if (hud) {
    hud->ShowMessageBox(text, std::move(onOK), okText, cancelText, std::move(onCancel));
    engine::Ref<HUDUI> box(hud);
    presses.emplace_back([box] {
      if (HUDUI* h = box.get()) h->OnMessageBoxOKClicked();
    });
    presses.emplace_back([box] {
      if (HUDUI* h = box.get()) h->OnMessageBoxCancelClicked();
    });
  } else {
    presses.push_back(std::move(onOK));
    presses.push_back(std::move(onCancel));
  }

  if (!headlessDialogAnswer) return;
  const int answer = *headlessDialogAnswer;
  // An answer without a button leaves the box open.
  if (answer < 0 || static_cast<std::size_t>(answer) >= buttons.size()) return;
  pendingAnswers.push_back(std::move(presses[static_cast<std::size_t>(answer)]));
  if (!answering) RunAnswers();
}

void HUDUI::OpenMessageBox(const std::string& message, std::function<void()> onOK, const std::string& textOK) {
  OpenBox(message, textOK, nullptr, std::move(onOK), nullptr);
}

void HUDUI::OpenRetryBox(const std::string& message, std::function<void()> onOK, const std::string& ok_text,
                         const std::string& cancel_text, std::function<void()> onCancel) {
  OpenBox(message, ok_text, &cancel_text, std::move(onOK), std::move(onCancel));
}

void HUDUI::CloseMessageBox() {
  if (HUDUI* hud = BoxHUD()) {
    hud->HideMessageBox();
  } else {
    engine::Debug::Log("Dialog closed");
  }
}

bool HUDUI::isMessageBoxOpen() const { return messageBox && messageBox->activeSelf(); }

void HUDUI::ShowMessageBox(const std::string& message, std::function<void()> onOK, const std::string& textOK,
                           const std::string* cancelText, std::function<void()> onCancel) {
  const bool wasOpen = isMessageBoxOpen();
  if (engine::TextLabel* text = messageBoxText.get()) text->SetText(message);
  messageBox->SetActive(true);
  messageBoxOKAction = std::move(onOK);
  messageBoxCancelAction = std::move(onCancel);
  if (engine::TextLabel* label = messageBoxOKText.get()) label->SetText(textOK);
  if (engine::GameObject* cancel = messageBoxCancel.get()) cancel->SetActive(cancelText != nullptr);
  if (engine::TextLabel* label = messageBoxCancelText.get(); label && cancelText) label->SetText(*cancelText);
  CloseSettings();
  // A box that replaces an open one returns to the mode from before the first.
  if (ClientState* cs = clientState()) {
    if (!wasOpen) lastUIMode = cs->clientUIMode();
    cs->SetClientUIMode(ClientUIMode::ModelDialog);
  }
}

void HUDUI::HideMessageBox() {
  // Closing a closed box would put back a mode the player has left since.
  if (!isMessageBoxOpen()) return;
  messageBox->SetActive(false);
  if (ClientState* cs = clientState()) cs->SetClientUIMode(lastUIMode);
  engine::Debug::Log("Dialog closed");
}

void HUDUI::OnMessageBoxOKClicked() {
  // Taken before closing: the action may open the next box with actions of its own.
  std::function<void()> action = std::exchange(messageBoxOKAction, nullptr);
  messageBoxCancelAction = nullptr;
  HideMessageBox();
  if (action) action();
}

void HUDUI::OnMessageBoxCancelClicked() {
  std::function<void()> action = std::exchange(messageBoxCancelAction, nullptr);
  messageBoxOKAction = nullptr;
  HideMessageBox();
  if (action) action();
}
