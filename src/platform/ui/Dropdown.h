#pragma once
// A drop-down list: option texts, the chosen index (value) and the caption showing the chosen text.
// The value stays within the options; a value given while there are none yet is kept for the options
// that follow (content sets lists after the other properties).

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/reflection/PersistentEvent.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextLabel.h"

namespace engine {

class Dropdown final : public Selectable {
  VANTREL_TYPE(Dropdown, Selectable)

 public:
  Dropdown() = default;

  // Told the new index whenever the value changes.
  PersistentEvent<int> onValueChanged;

  // The option texts in order; after changing them, RefreshShownValue updates the caption.
  std::vector<std::string> options;

  int value() const { return value_; }
  // Clamped to the options (at least 0); tells the listeners when it changed.
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  TextLabel* captionText() const { return captionText_.get(); }
  void SetCaptionText(TextLabel* label);

  void AddOptions(const std::vector<std::string>& texts);
  // Removes every option; the value goes back to 0 without telling the listeners.
  void ClearOptions();
  // Writes the chosen option's text into the caption (empty when there is none).
  void RefreshShownValue();

 protected:
  void OnEnable() override { RefreshShownValue(); }

 private:
  void Set(int value, bool notify);

  int value_ = 0;
  Ref<TextLabel> captionText_;
};

}  // namespace engine
