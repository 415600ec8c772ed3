/*
 * Turns device alert dialogs into printed lines and later button presses. Awake publishes a
 * backend that forwards each request to Show, which prints it, keeps it in open_ and answers at
 * once if a preset exists. Otherwise the dialog waits for Answer, called for a typed command or by
 * Update after input has ended.
 */
#include "client/HeadlessAlertDialog.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/HeadlessConsole.h"
#include "diagnostics/AndroidUtility.h"
#include "platform/reflection/TypeBuilder.h"

VANTREL_REFLECT(HeadlessAlertDialog) {}

namespace {

// The engine-side dialog, forwarding to the component while it exists.
class TerminalBackend final : public AlertDialogBackend {
 public:
  explicit TerminalBackend(HeadlessAlertDialog* dialog) : dialog_(dialog) {}
  void Show(const AlertDialogRequest& request, std::function<void(int)> onClick) override {
    if (HeadlessAlertDialog* dialog = dialog_.get()) dialog->Show(request, std::move(onClick));
  }

 private:
  engine::Ref<HeadlessAlertDialog> dialog_;
};

// Doubles as the test for whether a button exists: an unset name or an index outside the three
// constants gives an empty optional. The static keeps the returned reference valid in the second
// case.
const std::optional<std::string>& ButtonName(const AlertDialogRequest& request, int button) {
  static const std::optional<std::string> none;
  switch (button) {
    case AlertDialogBackend::PositiveButton: return request.positiveButtonName;
    case AlertDialogBackend::NegativeButton: return request.negativeButtonName;
    case AlertDialogBackend::NeutralButton: return request.neutralButtonName;
    default: return none;
  }
}

}  // namespace

void HeadlessAlertDialog::Awake() {
  backend_ = std::make_shared<TerminalBackend>(this);
  AndroidUtility::alertDialogBackend = backend_;
}

void HeadlessAlertDialog::OnDestroy() {
  // Another dialog may have installed its own backend since, and that one must stay.
  if (AndroidUtility::alertDialogBackend == backend_) AndroidUtility::alertDialogBackend.reset();
}

void HeadlessAlertDialog::Show(const AlertDialogRequest& request, std::function<void(int)> onClick) {
  std::vector<std::string> buttons;
  for (int button = AlertDialogBackend::PositiveButton; button <= AlertDialogBackend::NeutralButton; ++button) {
    if (const auto& name = ButtonName(request, button)) buttons.push_back(*name);
  }
  if (console) console->PrintDialog(request.description, buttons);
  // A dialog shown over an unanswered one replaces it; the older one stays unanswered.
  open_ = Open{request, std::move(onClick)};
  // Must follow the assignment to open_, which Answer reads. A preset naming a button this dialog
  // lacks leaves it open.
  if (presetAnswer) Answer(*presetAnswer);
}

bool HeadlessAlertDialog::Answer(int button) {
  if (!open_ || !ButtonName(open_->request, button)) return false;
  // The callback is moved out and open_ cleared before the call, so a dialog shown from inside the
  // callback is not wiped afterwards.
  const std::function<void(int)> onClick = std::move(open_->onClick);
  open_.reset();
  if (onClick) onClick(button);
  return true;
}

void HeadlessAlertDialog::Update() {
  // Without a negative button the dialog is dropped and its callback is not called.
  if (open_ && console && console->inputEnded() && !Answer(AlertDialogBackend::NegativeButton)) open_.reset();
}
