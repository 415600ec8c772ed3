/*
 * Walks UTF-8 text by decoded sequences and adds up UTF-16 units: the letter a plus U+1F600 is
 * five bytes but three units.
 */
#include "presentation/hud/Utf16Length.h"

#include "platform/text/Utf8.h"

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const engine::Utf8Sequence sequence = engine::DecodeUtf8(utf8, i);
    if (sequence.bytes > 0) {
      units += sequence.point > 0xFFFFu ? 2 : 1;
      i += sequence.bytes;
    } else {  // an ill-formed byte counts as one unit
      units += 1;
      i += 1;
    }
  }
  return units;
}
