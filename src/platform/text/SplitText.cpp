/*
 * Copies the piece before each separator found, then the remainder.
 */
#include "platform/text/SplitText.h"

namespace engine {

std::vector<std::string> SplitText(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1)
    parts.emplace_back(text.substr(start, at - start));
  // Also runs when nothing is left: "a," gives "a" and "".
  parts.emplace_back(text.substr(start));
  return parts;
}

}  // namespace engine
