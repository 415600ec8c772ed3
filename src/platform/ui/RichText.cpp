/*
 * Removes markup from label text and counts the characters of a string. CharacterCount does not
 * look for tags, so text with markup has to pass through StripTags first if only visible
 * characters should count.
 */
#include "platform/ui/RichText.h"

#include "platform/text/Utf8.h"

namespace engine {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Length of the tag that starts at `at`, or 0 when no tag starts there.
std::size_t TagLength(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '/') ++i;
  if (i >= text.size() || !(IsAsciiLetter(text[i]) || text[i] == '#')) return 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '>') return i + 1 - at;
    // A second "<" ends the attempt, so in "<b <i>" the first bracket stays as text and the scan
    // later finds "<i>" as a tag of its own.
    if (text[i] == '<') return 0;
  }
  return 0;
}

}  // namespace

std::string RichText::StripTags(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      if (const std::size_t length = TagLength(text, i)) {
        i += length;
        continue;
      }
    }
    // Copying single bytes keeps UTF-8 intact, because the bytes of a multi-byte character never
    // equal "<".
    plain.push_back(text[i++]);
  }
  return plain;
}

std::size_t RichText::CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const Utf8Sequence sequence = DecodeUtf8(text, i);
    // A zero byte count marks an ill-formed piece, whose own length is skipped instead so that the
    // loop moves on.
    i += sequence.bytes ? sequence.bytes : sequence.illFormed;
  }
  return count;
}

}  // namespace engine
