#pragma once
// Splitting a text at a separator as .NET's String.Split(char) does: every separator ends a part, so n
// separators give n + 1 parts, empty ones kept.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::vector<std::string> SplitText(std::string_view text, char separator);

}  // namespace engine
