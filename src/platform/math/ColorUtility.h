#pragma once
// Colours as HTML-style hex text.

#include <string>
#include <string_view>

#include "platform/math/Color.h"

namespace engine {

struct ColorUtility final {
  ColorUtility() = delete;

  // Six or eight upper-case hex digits without '#', e.g. "1F1F1FBF"; Color channels go through Color32.
  static std::string ToHtmlStringRGB(const Color& color);
  static std::string ToHtmlStringRGBA(const Color& color);
  static std::string ToHtmlStringRGB(const Color32& color);
  static std::string ToHtmlStringRGBA(const Color32& color);

  // Accepts "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hex digits in either case; a missing alpha is opaque)
  // and the colour names red, cyan, blue, darkblue, lightblue, purple, yellow, lime, fuchsia, white,
  // silver, grey, gray, black, orange, brown, maroon, green, olive, navy, teal, aqua, magenta (any case).
  // Returns false and leaves `color` unchanged for anything else.
  static bool TryParseHtmlString(std::string_view text, Color& color);
};

}  // namespace engine
