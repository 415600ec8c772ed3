#pragma once
// White space as .NET's Trim() counts it: the Unicode space separators, the line and paragraph
// separators, and the control characters tab to carriage return and next line, not only ASCII spaces.

#include <string>
#include <string_view>

namespace engine {

// The UTF-8 text without white space at both ends; an ill-formed sequence is no white space.
std::string TrimWhiteSpace(std::string_view text);

}  // namespace engine
