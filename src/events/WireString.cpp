/*
 * Writes and reads the length-prefixed text of event records. StringByteCount and SendString apply
 * the same cut, so the count matches what is written, while ReceiveString passes the raw bytes
 * through ToValidUtf8 before anyone sees them.
 */
#include "events/WireString.h"

#include <algorithm>
#include <array>
#include <span>

#include "platform/text/Utf8.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"

namespace VantrelSync {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

}  // namespace

std::string ToValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    const engine::Utf8Sequence sequence = engine::DecodeUtf8(bytes, at);
    if (sequence.bytes == 0) {  // one replacement for each ill-formed part
      // A replacement takes three bytes, so the result can outgrow the reserved size. The loop
      // moves on by illFormed, which must therefore be at least 1 here.
      text += Replacement;
      at += sequence.illFormed;
    } else {
      text.append(bytes.substr(at, sequence.bytes));
      at += sequence.bytes;
    }
  }
  return text;
}

int32_t StringByteCount(std::string_view text) {
  // 254 bytes of text count as 255; 255 and 300 bytes both count as 256.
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
  // A one-byte length cannot exceed 255, so the field always fits this buffer.
  std::array<uint8_t, WireStringMaxBytes> buffer{};
  const std::span<uint8_t> field(buffer.data(), length);
  reader.ReadBytes(field);
  return ToValidUtf8(std::string_view(reinterpret_cast<const char*>(field.data()), field.size()));
}

}  // namespace VantrelSync
