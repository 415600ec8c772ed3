// The message box statics of the heads-up display. The HUD's box objects come with its dialogs; until
// then every box is printed, as one line naming its text and buttons, and answered by
// headlessDialogAnswer.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/Debug.h"
#include "presentation/hud/HUDUI.h"

namespace {

// Actions of boxes answered while another answer's action runs; they run after it, in order, so an
// action that opens a box never runs inside itself.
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
    std::function<void()> action = std::move(pendingAnswers.front());
    pendingAnswers.pop_front();
    try {
      if (action) action();
    } catch (...) {
      pendingAnswers.clear();
      answering = false;
      throw;
    }
  }
  answering = false;
}

void ShowBox(const std::string& text, std::vector<std::string> buttons, std::vector<std::function<void()>> actions) {
  if (HUDUI::onHeadlessDialog) {
    HUDUI::onHeadlessDialog(text, buttons);
  } else {
    engine::Debug::Log(DialogLine(text, buttons));
  }
  if (!HUDUI::headlessDialogAnswer) return;
  const int answer = *HUDUI::headlessDialogAnswer;
  // An answer without a button leaves the box open.
  if (answer < 0 || static_cast<std::size_t>(answer) >= buttons.size()) return;
  pendingAnswers.push_back(std::move(actions[static_cast<std::size_t>(answer)]));
  if (!answering) RunAnswers();
}

}  // namespace

void HUDUI::OpenMessageBox(const std::string& message, std::function<void()> onOK, const std::string& textOK) {
  ShowBox(message, {textOK}, {std::move(onOK)});
}

void HUDUI::OpenRetryBox(const std::string& message, std::function<void()> onOK, const std::string& ok_text,
                         const std::string& cancel_text, std::function<void()> onCancel) {
  ShowBox(message, {ok_text, cancel_text}, {std::move(onOK), std::move(onCancel)});
}

void HUDUI::CloseMessageBox() { engine::Debug::Log("Dialog closed"); }

bool HUDUI::IsFadeDone() { return instance == nullptr || timeFade == 0.0f; }
