#pragma once
// Base of the picker screens: a message box with one or two buttons, and the orientation fan-out that
// tells every orientation-dependent object of the scene when the screen turns. Unlike the heads-up
// display's box, this one leaves the UI mode alone. A derived screen that updates calls BaseUI::Update.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/services/Screen.h"
#include "platform/ui/TextLabel.h"

class ActiveOnOrientation;

class BaseUI : public engine::MonoBehaviour {
  VANTREL_TYPE(BaseUI, engine::MonoBehaviour)

 public:
  engine::Ref<engine::GameObject> messageBox;
  engine::Ref<engine::TextLabel> messageBoxText;
  engine::Ref<engine::GameObject> messageBoxCancel;
  engine::Ref<engine::TextLabel> messageBoxOKText;
  engine::Ref<engine::TextLabel> messageBoxCancelText;
  // The orientation last passed on; the automatic-rotation value until then, so the first frame counts as
  // a change.
  engine::ScreenOrientation lastOrientation = engine::ScreenOrientation::AutoRotation;
  // Found once, inactive ones included.
  std::optional<std::vector<engine::Ref<ActiveOnOrientation>>> listActiveOnOrientation;
  std::function<void()> messageBoxOKAction;
  std::function<void()> messageBoxCancelAction;

  // One button: the cancel button is hidden.
  void OpenMessageBox(const std::string& message, std::function<void()> onOK, const std::string& textOK);
  // Two buttons.
  void OpenRetryBox(const std::string& message, std::function<void()> onOK, const std::string& ok_text,
                    const std::string& cancel_text, std::function<void()> onCancel);
  void CloseMessageBox();
  // Close the box, then run the button's action once.
  void OnMessageBoxOKClicked();
  void OnMessageBoxCancelClicked();
  // Passes a changed screen orientation to every orientation-dependent object.
  void UpdateOrientation();

 protected:
  void Update() override { UpdateOrientation(); }

 private:
  void ShowBox(const std::string& message, std::function<void()> onOK, const std::string& textOK);
};
