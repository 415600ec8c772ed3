#include "replication/NameHash.h"

namespace {

constexpr uint32_t Seed = 5381;
constexpr uint32_t LaneMultiplier = 33;
constexpr uint32_t Combiner = 1566083941;
constexpr char16_t Replacement = 0xFFFD;

class Lanes {
 public:
  // False once the text has ended (a unit 0).
  bool Feed(char16_t unit) {
    if (unit == 0) return false;
    uint32_t& lane = second_ ? h2_ : h1_;
    lane = (lane * LaneMultiplier) ^ unit;
    second_ = !second_;
    return true;
  }
  int32_t Result() const { return static_cast<int32_t>(h1_ + h2_ * Combiner); }

 private:
  uint32_t h1_ = Seed;
  uint32_t h2_ = Seed;
  bool second_ = false;
};

struct Sequence {
  std::size_t bytes;
  uint32_t leadBits;
  // Allowed range of the second byte: excludes overlong forms, surrogates and values above U+10FFFF.
  unsigned char secondLow;
  unsigned char secondHigh;
};

Sequence SequenceOf(unsigned char lead) {
  if (lead >= 0xC2u && lead <= 0xDFu) return {2, lead & 0x1Fu, 0x80u, 0xBFu};
  if (lead == 0xE0u) return {3, lead & 0x0Fu, 0xA0u, 0xBFu};
  if (lead == 0xEDu) return {3, lead & 0x0Fu, 0x80u, 0x9Fu};
  if (lead >= 0xE1u && lead <= 0xEFu) return {3, lead & 0x0Fu, 0x80u, 0xBFu};
  if (lead == 0xF0u) return {4, lead & 0x07u, 0x90u, 0xBFu};
  if (lead >= 0xF1u && lead <= 0xF3u) return {4, lead & 0x07u, 0x80u, 0xBFu};
  if (lead == 0xF4u) return {4, lead & 0x07u, 0x80u, 0x8Fu};
  return {0, 0, 0, 0};
}

// The code point of the well-formed sequence at `at`, or nothing (bytes = 0) when it is malformed.
uint32_t Decode(std::string_view utf8, std::size_t at, std::size_t& bytes) {
  const Sequence sequence = SequenceOf(static_cast<unsigned char>(utf8[at]));
  bytes = 0;
  if (sequence.bytes == 0 || at + sequence.bytes > utf8.size()) return 0;
  const auto second = static_cast<unsigned char>(utf8[at + 1]);
  if (second < sequence.secondLow || second > sequence.secondHigh) return 0;
  uint32_t point = (sequence.leadBits << 6) | (second & 0x3Fu);
  for (std::size_t k = 2; k < sequence.bytes; ++k) {
    const auto next = static_cast<unsigned char>(utf8[at + k]);
    if ((next & 0xC0u) != 0x80u) return 0;
    point = (point << 6) | (next & 0x3Fu);
  }
  bytes = sequence.bytes;
  return point;
}

}  // namespace

int32_t NameHash(std::string_view utf8) {
  Lanes lanes;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80u) {
      if (!lanes.Feed(lead)) break;
      ++i;
      continue;
    }
    std::size_t bytes = 0;
    const uint32_t point = Decode(utf8, i, bytes);
    if (bytes == 0) {
      lanes.Feed(Replacement);
      ++i;
    } else if (point > 0xFFFFu) {
      const uint32_t offset = point - 0x10000u;
      lanes.Feed(static_cast<char16_t>(0xD800u + (offset >> 10)));
      lanes.Feed(static_cast<char16_t>(0xDC00u + (offset & 0x3FFu)));
      i += bytes;
    } else {
      lanes.Feed(static_cast<char16_t>(point));
      i += bytes;
    }
  }
  return lanes.Result();
}

int32_t NameHash(std::u16string_view utf16) {
  Lanes lanes;
  for (const char16_t unit : utf16) {
    if (!lanes.Feed(unit)) break;
  }
  return lanes.Result();
}
