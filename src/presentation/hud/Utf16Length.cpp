#include "presentation/hud/Utf16Length.h"

namespace {

struct Sequence {
  std::size_t bytes;
  std::size_t units;
  // Allowed range of the second byte; it excludes overlong forms, surrogates and values above U+10FFFF.
  unsigned char secondLow;
  unsigned char secondHigh;
};

Sequence SequenceOf(unsigned char lead) {
  if (lead >= 0xC2u && lead <= 0xDFu) return {2, 1, 0x80u, 0xBFu};
  if (lead == 0xE0u) return {3, 1, 0xA0u, 0xBFu};
  if (lead == 0xEDu) return {3, 1, 0x80u, 0x9Fu};
  if (lead >= 0xE1u && lead <= 0xEFu) return {3, 1, 0x80u, 0xBFu};
  if (lead == 0xF0u) return {4, 2, 0x90u, 0xBFu};
  if (lead >= 0xF1u && lead <= 0xF3u) return {4, 2, 0x80u, 0xBFu};
  if (lead == 0xF4u) return {4, 2, 0x80u, 0x8Fu};
  return {1, 1, 0, 0};
}

bool WellFormed(std::string_view utf8, std::size_t at, const Sequence& sequence) {
  if (sequence.bytes == 1) return true;
  if (at + sequence.bytes > utf8.size()) return false;
  const auto second = static_cast<unsigned char>(utf8[at + 1]);
  if (second < sequence.secondLow || second > sequence.secondHigh) return false;
  for (std::size_t k = 2; k < sequence.bytes; ++k) {
    if ((static_cast<unsigned char>(utf8[at + k]) & 0xC0u) != 0x80u) return false;
  }
  return true;
}

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const Sequence sequence = SequenceOf(static_cast<unsigned char>(utf8[i]));
    if (WellFormed(utf8, i, sequence)) {
      units += sequence.units;
      i += sequence.bytes;
    } else {
      units += 1;
      i += 1;
    }
  }
  return units;
}
