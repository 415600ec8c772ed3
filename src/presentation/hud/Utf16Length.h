#pragma once
// Text limits of the interface are counted in UTF-16 code units, the way the text package measures them.

#include <cstddef>
#include <string_view>

// Number of UTF-16 code units the UTF-8 text becomes: one per code point, two above U+FFFF. A malformed
// byte counts as one unit, as it would once replaced by U+FFFD.
std::size_t Utf16Length(std::string_view utf8);
