/*
 * Estimates the room a label wants by counting characters. Both preferred sizes strip the tags and
 * split the text at newlines; the width then takes the longest line, while the height counts lines
 * after any wrapping. Nothing is cached, so each call works from the current text, font size and
 * rectangle.
 */
#include "platform/ui/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"

namespace engine {
namespace {

// Absorbs rounding when a rectangle is exactly as wide as a number of characters.
constexpr float kFitTolerance = 1e-4f;

// Empty pieces are visited too: a trailing newline adds a line, and empty text still gives one
// visit.
template <class Visit>
void ForEachPiece(std::string_view text, char separator, Visit visit) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

// Lines one hard line takes: words go on the current line while they fit with their separating space; a
// word longer than a line is broken across lines.
std::size_t WrappedLines(std::string_view line, std::size_t perLine) {
  std::size_t lines = 1;
  std::size_t used = 0;
  ForEachPiece(line, ' ', [&](std::string_view word) {
    std::size_t length = RichText::CharacterCount(word);
    // At the start of a line no separating space is counted, so leading spaces take no room.
    if (used > 0) {
      if (used + 1 + length <= perLine) {
        used += 1 + length;
        return;
      }
      ++lines;
      used = 0;
    }
    for (; length > perLine; length -= perLine) ++lines;
    used = length;
  });
  return lines;
}

}  // namespace

std::string TextLabel::GetParsedText() const { return RichText::StripTags(text_); }

std::size_t TextLabel::LineCount(const std::string& parsed, std::size_t perLine) {
  std::size_t lines = 0;
  ForEachPiece(parsed, '\n', [&](std::string_view line) { lines += perLine ? WrappedLines(line, perLine) : 1; });
  return lines;
}

float TextLabel::preferredWidth() const {
  if (fontSize_ <= 0) return 0;
  const std::string parsed = GetParsedText();
  std::size_t longest = 0;
  ForEachPiece(parsed, '\n',
               [&](std::string_view line) { longest = std::max(longest, RichText::CharacterCount(line)); });
  return static_cast<float>(longest) * fontSize_ * CharacterWidth;
}

float TextLabel::preferredHeight() const {
  const std::string parsed = GetParsedText();
  // Without the empty check, the single visit for empty text would count as one line.
  if (parsed.empty() || fontSize_ <= 0) return 0;
  std::size_t perLine = 0;
  const auto* rect = GetComponent<RectTransform>();
  if (enableWordWrapping_ && rect && rect->rect().width > 0) {
    // At font size 36 a character is 18 wide, so a width of 90 fits 5; the tolerance keeps a
    // quotient just under 5 from dropping to 4.
    const float fits = std::floor(rect->rect().width / (fontSize_ * CharacterWidth) + kFitTolerance);
    // A rectangle narrower than one character still gets one per line, because 0 would mean no
    // limit.
    perLine = std::max<std::size_t>(1, static_cast<std::size_t>(fits));
  }
  return static_cast<float>(LineCount(parsed, perLine)) * fontSize_ * LineHeight;
}

VANTREL_REFLECT(TextLabel) {
  type.Property("text", &TextLabel::text, &TextLabel::SetText);
  type.Property("fontSize", &TextLabel::fontSize, &TextLabel::SetFontSize);
  type.Property("color", &TextLabel::color, &TextLabel::SetColor);
  type.Property("enableWordWrapping", &TextLabel::enableWordWrapping, &TextLabel::SetEnableWordWrapping);
  type.Property("preferredWidth", &TextLabel::preferredWidth);
  type.Property("preferredHeight", &TextLabel::preferredHeight);
  type.Method("GetParsedText", &TextLabel::GetParsedText);
}

}  // namespace engine
