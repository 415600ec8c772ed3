#pragma once
// The device alert dialog on the terminal (the upload question, its outcome). While it lives it is the
// client's device dialog: each dialog is printed as "dialog TEXT [BUTTON|BUTTON]" and answered with the
// preset button (--dialog-answer), else by "/answer N", else, once standard input has ended, with the
// negative button: nothing counts as confirmed that nobody confirmed.

#include <functional>
#include <optional>

#include "diagnostics/AlertDialogBackend.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class HeadlessConsole;

class HeadlessAlertDialog : public engine::MonoBehaviour {
  VANTREL_TYPE(HeadlessAlertDialog, engine::MonoBehaviour)

 public:
  engine::Ref<HeadlessConsole> console;
  // The button index (0 positive, 1 negative, 2 neutral) every dialog is answered with; unset asks.
  std::optional<int> presetAnswer;

  void Show(const AlertDialogRequest& request, std::function<void(int)> onClick);
  // Presses button `button` of the open dialog; false when none is open or it has no such button.
  bool Answer(int button);
  bool isOpen() const { return open_.has_value(); }

 protected:
  // Becomes the client's device dialog.
  void Awake() override;
  // Answers with the negative button once no answer can come.
  void Update() override;
  void OnDestroy() override;

 private:
  struct Open {
    AlertDialogRequest request;
    std::function<void(int)> onClick;
  };
  std::optional<Open> open_;
  std::shared_ptr<AlertDialogBackend> backend_;
};
