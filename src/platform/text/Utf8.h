#pragma once
// Strict UTF-8 decoding, one sequence at a time: overlong forms, surrogates and values above U+10FFFF
// are ill-formed. Callers choose how to replace what is ill-formed.

#include <cstddef>
#include <string_view>

namespace engine {

struct Utf8Sequence {
  char32_t point = 0;     // the code point; 0 when ill-formed
  std::size_t bytes = 0;  // bytes of the well-formed sequence; 0 when ill-formed
  // When ill-formed: the bytes of its longest start that could still have begun a sequence (at least 1).
  std::size_t illFormed = 0;
};

// The sequence that starts at `at` (< text.size()).
Utf8Sequence DecodeUtf8(std::string_view text, std::size_t at);

}  // namespace engine
