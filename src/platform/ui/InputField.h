#pragma once
// A one-line text field. Selecting it (a click, Select, ActivateInputField) gives it the focus, and typed
// text goes in while it has it; submitting (Enter) ends the edit and gives up the selection. The
// characterLimit counts UTF-16 code units, as the text is measured on the wire, and never splits a
// character.
//
// Notifications, each with the text: onValueChanged on every change, onSelect and onDeselect when the
// selection arrives and leaves, onSubmit on Enter, onEndEdit whenever the focus is lost.

#include <string>

#include "platform/core/Object.h"
#include "platform/reflection/PersistentEvent.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextLabel.h"

namespace engine {

class InputField final : public Selectable {
  VANTREL_TYPE(InputField, Selectable)

 public:
  InputField() = default;

  PersistentEvent<const std::string&> onValueChanged;
  PersistentEvent<const std::string&> onSubmit;
  PersistentEvent<const std::string&> onSelect;
  PersistentEvent<const std::string&> onDeselect;
  PersistentEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Cut to the limit; tells onValueChanged when the text changed.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  // 0: no limit. A lower limit cuts the text at once.
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  // The label that shows the text, kept in step with it.
  TextLabel* textComponent() const { return textComponent_.get(); }
  void SetTextComponent(TextLabel* label);

  bool isFocused() const { return isFocused_; }
  // Selects the field (through the event system when there is one) and gives it the focus.
  void ActivateInputField();
  // Takes the focus away (the edit ends); the selection stays.
  void DeactivateInputField();

  // Typing while focused: appends what fits under the limit.
  void AppendText(const std::string& typed);
  // Removes the last character while focused.
  void Backspace();
  // Enter while focused: onSubmit, the edit ends, the selection is given up.
  void Submit();

 protected:
  void OnSelect() override;
  void OnDeselect() override;
  void OnDisable() override { DeactivateInputField(); }
  // Enter ends the edit; on a field not being edited it starts one.
  void OnSubmit() override;

 private:
  // The longest start of `text` within the limit, on a character boundary.
  std::string Truncated(std::string text) const;
  void Apply(std::string text, bool notify);

  std::string text_;
  int characterLimit_ = 0;
  Ref<TextLabel> textComponent_;
  bool isFocused_ = false;
};

}  // namespace engine
