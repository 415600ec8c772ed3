#pragma once
// A text label on an interface canvas. Its text is what the layout of the rows around it depends on, so
// code that changes it from outside recognises it by its type name and lays the rows out again.

#include <string_view>

#include "platform/ui/TextLabel.h"

namespace engine {

class UITextLabel final : public TextLabel {
  VANTREL_TYPE(UITextLabel, TextLabel)

 public:
  // The registered type name.
  static constexpr std::string_view TypeName = "UITextLabel";

  UITextLabel() = default;
};

}  // namespace engine
