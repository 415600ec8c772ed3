/*
 * Decodes one sequence by classing its lead byte, which fixes the length and the range of the
 * second byte, and then adding six bits per continuation byte.
 */
#include "platform/text/Utf8.h"

namespace engine {
namespace {

struct Lead {
  std::size_t bytes;  // 0: cannot start a sequence
  char32_t bits;
  // Allowed range of the second byte; it excludes overlong forms, surrogates and values above U+10FFFF.
  unsigned char secondLow;
  unsigned char secondHigh;
};

Lead LeadOf(unsigned char lead) {
  if (lead < 0x80u) return {1, lead, 0, 0};
  if (lead >= 0xC2u && lead <= 0xDFu) return {2, lead & 0x1Fu, 0x80u, 0xBFu};
  if (lead == 0xE0u) return {3, lead & 0x0Fu, 0xA0u, 0xBFu};
  if (lead == 0xEDu) return {3, lead & 0x0Fu, 0x80u, 0x9Fu};
  if (lead >= 0xE1u && lead <= 0xEFu) return {3, lead & 0x0Fu, 0x80u, 0xBFu};
  if (lead == 0xF0u) return {4, lead & 0x07u, 0x90u, 0xBFu};
  if (lead >= 0xF1u && lead <= 0xF3u) return {4, lead & 0x07u, 0x80u, 0xBFu};
  if (lead == 0xF4u) return {4, lead & 0x07u, 0x80u, 0x8Fu};
  return {0, 0, 0, 0};
}

}  // namespace

Utf8Sequence DecodeUtf8(std::string_view text, std::size_t at) {
  const Lead lead = LeadOf(static_cast<unsigned char>(text[at]));
  // Continuation bytes, 0xC0, 0xC1 and 0xF5 upwards cannot start a sequence.
  if (lead.bytes == 0) return {0, 0, 1};
  char32_t point = lead.bits;
  for (std::size_t k = 1; k < lead.bytes; ++k) {
    if (at + k >= text.size()) return {0, 0, k};
    const auto next = static_cast<unsigned char>(text[at + k]);
    const unsigned char low = k == 1 ? lead.secondLow : 0x80u;
    const unsigned char high = k == 1 ? lead.secondHigh : 0xBFu;
    // For E2 82 41 this reports 2, so a caller can resume at the 41.
    if (next < low || next > high) return {0, 0, k};
    // E2 82 AC starts with bits 0x2, becomes 0x82, then 0x20AC.
    point = (point << 6) | (next & 0x3Fu);
  }
  return {point, lead.bytes, 0};
}

}  // namespace engine
