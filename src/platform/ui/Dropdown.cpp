/*
 * Keeps a chosen index, its caption and its listeners in step: changes to the value go through
 * Set, and the caption is redrawn from the options.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/reflection/TypeBuilder.h"

namespace engine {

void Dropdown::Set(int value, bool notify) {
  // With three options, 7 becomes 2 and -1 becomes 0; with none, 7 is kept, as there is no upper
  // bound yet.
  value = options.empty() ? std::max(value, 0) : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
  if (value == value_) return;
  value_ = value;
  // The caption is updated first, so listeners already see the new text.
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetCaptionText(TextLabel* label) {
  captionText_ = label;
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  options.insert(options.end(), texts.begin(), texts.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  TextLabel* caption = captionText_.get();
  if (!caption) return;
  // The options list is public and can shrink without the value following, so the index is checked
  // again here.
  const bool chosen = value_ >= 0 && static_cast<size_t>(value_) < options.size();
  caption->SetText(chosen ? options[static_cast<size_t>(value_)] : std::string());
}

VANTREL_REFLECT(Dropdown) {
  type.Event("onValueChanged", &Dropdown::onValueChanged);
  type.Field("options", &Dropdown::options);
  type.Property("value", &Dropdown::value, &Dropdown::SetValue);
  type.Property("captionText", &Dropdown::captionText, &Dropdown::SetCaptionText);
  type.Method("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify);
  type.Method("ClearOptions", &Dropdown::ClearOptions);
  type.Method("RefreshShownValue", &Dropdown::RefreshShownValue);
}

}  // namespace engine
