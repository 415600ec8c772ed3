/*
 * Trims by walking inwards from both ends, one UTF-8 sequence at a time, decoding each and testing
 * its code point. The first sequence from either side that is not white space stops that side.
 */
#include "platform/text/WhiteSpace.h"

#include <cstddef>

namespace engine {

namespace {

bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point of the well-formed UTF-8 sequence `bytes`; U+FFFD (no white space) for anything else.
char32_t Decode(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07u;
  }
  // For a multi-byte lead, a missing or surplus continuation byte ends here, as does a byte that
  // cannot lead.
  if (length == 0 || bytes.size() != length) return 0xFFFD;
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!IsContinuation(byte)) return 0xFFFD;
    // Each continuation byte adds six bits: E2 80 83 starts as 2, becomes 0x80, then 0x2003, an em
    // space.
    c = c << 6 | (byte & 0x3Fu);
  }
  return c;
}

// Length of the sequence that starts at `text[start]`: its lead byte and the continuation bytes after it.
size_t SequenceLength(std::string_view text, size_t start) {
  size_t end = start + 1;
  while (end < text.size() && IsContinuation(static_cast<unsigned char>(text[end]))) ++end;
  return end - start;
}

}  // namespace

std::string TrimWhiteSpace(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t length = SequenceLength(text, begin);
    if (!IsWhiteSpace(Decode(text.substr(begin, length)))) break;
    begin += length;
  }
  size_t end = text.size();
  // Bounded by begin, so text that is all white space leaves an empty range.
  while (end > begin) {
    // Steps back over continuation bytes to the lead: for E3 80 80 at the end, start moves back
    // two bytes.
    size_t start = end - 1;
    while (start > begin && IsContinuation(static_cast<unsigned char>(text[start]))) --start;
    if (!IsWhiteSpace(Decode(text.substr(start, end - start)))) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace engine
