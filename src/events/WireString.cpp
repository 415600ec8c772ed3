#include "events/WireString.h"

#include <algorithm>
#include <array>
#include <span>

#include "connection/PacketReader.h"
#include "connection/PacketWriter.h"

namespace VantrelSync {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

struct Sequence {
  size_t bytes;
  // Allowed range of the second byte: excludes overlong forms, surrogates and values above U+10FFFF.
  unsigned char secondLow;
  unsigned char secondHigh;
};

Sequence SequenceOf(unsigned char lead) {
  if (lead < 0x80u) return {1, 0, 0};
  if (lead >= 0xC2u && lead <= 0xDFu) return {2, 0x80u, 0xBFu};
  if (lead == 0xE0u) return {3, 0xA0u, 0xBFu};
  if (lead == 0xEDu) return {3, 0x80u, 0x9Fu};
  if (lead >= 0xE1u && lead <= 0xEFu) return {3, 0x80u, 0xBFu};
  if (lead == 0xF0u) return {4, 0x90u, 0xBFu};
  if (lead >= 0xF1u && lead <= 0xF3u) return {4, 0x80u, 0xBFu};
  if (lead == 0xF4u) return {4, 0x80u, 0x8Fu};
  return {0, 0, 0};
}

// Length of the well-formed sequence at `at`, or 0 with `consumed` the bytes of its ill-formed part.
size_t WellFormedLength(std::string_view bytes, size_t at, size_t& consumed) {
  const Sequence sequence = SequenceOf(static_cast<unsigned char>(bytes[at]));
  consumed = 1;
  if (sequence.bytes == 0) return 0;
  for (size_t k = 1; k < sequence.bytes; ++k) {
    if (at + k >= bytes.size()) return 0;
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    const unsigned char low = k == 1 ? sequence.secondLow : 0x80u;
    const unsigned char high = k == 1 ? sequence.secondHigh : 0xBFu;
    if (next < low || next > high) return 0;
    consumed = k + 1;
  }
  return sequence.bytes;
}

}  // namespace

std::string ToValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    size_t consumed = 0;
    const size_t length = WellFormedLength(bytes, at, consumed);
    if (length == 0) {
      text += Replacement;
      at += consumed;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

int32_t StringByteCount(std::string_view text) {
  return text.size() < WireStringMaxBytes ? static_cast<int32_t>(text.size()) + 1
                                          : static_cast<int32_t>(WireStringMaxBytes) + 1;
}

void SendString(PacketWriter& writer, std::string_view text) {
  const size_t length = std::min(text.size(), WireStringMaxBytes);
  writer.WriteByte(static_cast<uint8_t>(length));
  if (length == 0) return;
  writer.WriteBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), length));
}

std::string ReceiveString(PacketReader& reader) {
  const uint8_t length = reader.ReadByte();
  if (length == 0) return {};
  std::array<uint8_t, WireStringMaxBytes> buffer{};
  const std::span<uint8_t> field(buffer.data(), length);
  reader.ReadBytes(field);
  return ToValidUtf8(std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
}

}  // namespace VantrelSync
