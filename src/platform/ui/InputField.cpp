/*
 * Holds the text of an editable field together with its focus state. Typing, deleting, setting the
 * text and changing the limit all end in Apply, which truncates, compares, stores, updates the
 * label and then notifies. Focus usually arrives through the event system's selection and is
 * dropped in DeactivateInputField, the one place that raises onEndEdit. Events receive copies of
 * the text, so a listener may change the field while it is being notified.
 */
#include "platform/ui/InputField.h"

#include <cstddef>
#include <utility>

#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/EventSystem.h"

namespace engine {

namespace {

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte, so it is kept whole).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  // Bytes from 0xF8 up fail the test above and end here as length 1; continuation bytes fall
  // through to the last return.
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string InputField::Truncated(std::string text) const {
  if (characterLimit_ <= 0) return text;
  const auto limit = static_cast<std::size_t>(characterLimit_);
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
    const std::size_t needed = length == 4 ? 2 : 1;  // characters beyond the 16-bit range take a pair
    // With a limit of 3, an "a", a four-byte character and a "b" need 1 + 2 + 1 units, so the cut
    // falls before the "b", at byte 5. With a limit set, a sequence that runs past the end of the
    // string is dropped as well.
    if (units + needed > limit || at + length > text.size()) break;
    units += needed;
    at += length;
  }
  text.resize(at);
  return text;
}

void InputField::Apply(std::string text, bool notify) {
  text = Truncated(std::move(text));
  // Compared after truncation, so typing into a full field changes nothing and raises no event.
  if (text == text_) return;
  text_ = std::move(text);
  if (TextLabel* label = textComponent_.get()) label->SetText(text_);
  if (notify) onValueChanged.Invoke(std::string(text_));
}

void InputField::SetText(std::string text) { Apply(std::move(text), true); }

void InputField::SetTextWithoutNotify(std::string text) { Apply(std::move(text), false); }

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = limit;
  SetText(text_);
}

void InputField::SetTextComponent(TextLabel* label) {
  textComponent_ = label;
  if (label) label->SetText(text_);
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  EventSystem* system = EventSystem::current();
  // If the field is already selected, or a selection change is under way, no new selection is
  // requested and the focus is set directly below.
  if (system && system->currentSelectedGameObject() != gameObject() && !system->alreadySelecting()) {
    system->SetSelectedGameObject(gameObject());  // selecting focuses
    return;
  }
  isFocused_ = true;
}

void InputField::DeactivateInputField() {
  if (!isFocused_) return;
  // Cleared before the event, so a listener that calls back in returns at once and an edit ends
  // just once.
  isFocused_ = false;
  onEndEdit.Invoke(std::string(text_));
}

void InputField::AppendText(const std::string& typed) {
  if (isFocused_ && IsInteractable()) SetText(text_ + typed);
}

void InputField::Backspace() {
  if (!isFocused_ || !IsInteractable() || text_.empty()) return;
  // For the two bytes C3 A9, end starts on A9, steps back to C3, and both are removed.
  std::size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;  // continuation bytes
  SetText(text_.substr(0, end));
}

void InputField::Submit() {
  if (!isFocused_) return;
  onSubmit.Invoke(std::string(text_));  // a copy: listeners may change the text
  // The edit ends before the selection is given up, so OnDeselect finds no focus and onEndEdit is
  // not raised twice.
  DeactivateInputField();
  EventSystem* system = EventSystem::current();
  if (system && system->currentSelectedGameObject() == gameObject() && !system->alreadySelecting())
    system->SetSelectedGameObject(nullptr);
}

void InputField::OnSubmit() {
  if (isFocused_)
    Submit();
  else
    ActivateInputField();
}

void InputField::OnSelect() {
  onSelect.Invoke(std::string(text_));
  if (IsInteractable()) isFocused_ = true;
}

void InputField::OnDeselect() {
  DeactivateInputField();
  onDeselect.Invoke(std::string(text_));
}

VANTREL_REFLECT(InputField) {
  type.Event("onValueChanged", &InputField::onValueChanged);
  type.Event("onSubmit", &InputField::onSubmit);
  type.Event("onSelect", &InputField::onSelect);
  type.Event("onDeselect", &InputField::onDeselect);
  type.Event("onEndEdit", &InputField::onEndEdit);
  // Writes go through the setters, so reflected values are truncated and shown on the label like
  // any others.
  type.Property("text", &InputField::text, &InputField::SetText);
  type.Property("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit);
  type.Property("textComponent", &InputField::textComponent, &InputField::SetTextComponent);
  type.Property("isFocused", &InputField::isFocused);
  type.Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify);
  type.Method("ActivateInputField", &InputField::ActivateInputField);
  type.Method("DeactivateInputField", &InputField::DeactivateInputField);
  type.Method("Submit", &InputField::Submit);
}

}  // namespace engine
