/*
 * Hashes text by feeding UTF-16 units one at a time into a two-lane accumulator. The UTF-8
 * overload transcodes on the fly, so both overloads give the same number for the same text.
 */
#include "replication/NameHash.h"

#include "platform/text/Utf8.h"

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
    // Unsigned arithmetic makes the overflow wrap instead of being undefined.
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

}  // namespace

int32_t NameHash(std::string_view utf8) {
  Lanes lanes;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // ASCII needs no decoding, and a zero byte ends the text here.
    if (lead < 0x80u) {
      if (!lanes.Feed(lead)) break;
      ++i;
      continue;
    }
    const engine::Utf8Sequence sequence = engine::DecodeUtf8(utf8, i);
    const uint32_t point = sequence.point;
    if (sequence.bytes == 0) {
      lanes.Feed(Replacement);
      // Skipping one byte guarantees progress and lets decoding resume at the next.
      ++i;
    } else if (point > 0xFFFFu) {
      // Splits the point into a surrogate pair: U+1F600 leaves offset 0xF600 and feeds D83D, then
      // DE00.
      const uint32_t offset = point - 0x10000u;
      lanes.Feed(static_cast<char16_t>(0xD800u + (offset >> 10)));
      lanes.Feed(static_cast<char16_t>(0xDC00u + (offset & 0x3FFu)));
      i += sequence.bytes;
    } else {
      lanes.Feed(static_cast<char16_t>(point));
      i += sequence.bytes;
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
