#pragma once
// A text label: the text (rich-text tags allowed, see RichText.h), its font size, colour and whether it
// wraps at word boundaries. Nothing is drawn yet; layout reads the size the text wants from a simple
// metric of a proportional font: every visible character is CharacterWidth × fontSize wide and every
// line LineHeight × fontSize tall. The preferred width is that of the longest line as written; the
// preferred height counts the lines after wrapping against the label's rectangle width (when it wraps and
// has a rectangle). Empty text wants no room.

#include <cstddef>
#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/ui/ILayoutElement.h"

namespace engine {

class TextLabel : public Behaviour, public ILayoutElement {
  VANTREL_TYPE(TextLabel, Behaviour)

 public:
  // Average advance of a proportional font, in font sizes.
  static constexpr float CharacterWidth = 0.5f;
  // A font's usual line spacing, in font sizes.
  static constexpr float LineHeight = 1.2f;

  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  const Color& color() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }
  bool enableWordWrapping() const { return enableWordWrapping_; }
  void SetEnableWordWrapping(bool wrap) { enableWordWrapping_ = wrap; }

  // The text as shown: without its tags.
  std::string GetParsedText() const;

  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }

 protected:
  TextLabel() = default;

 private:
  // Lines the parsed text takes when at most `perLine` characters fit on a line (0: no limit).
  static std::size_t LineCount(const std::string& parsed, std::size_t perLine);

  std::string text_;
  float fontSize_ = 36;  // readable on a phone held at arm's length
  Color color_ = Color::white();
  bool enableWordWrapping_ = true;
};

}  // namespace engine
