#pragma once
// Text fields of event records: one length byte (0..255), then that many UTF-8 bytes. An empty text is
// the single byte 0; longer texts are cut at 255 bytes, even inside a multi-byte character, and the
// receiving side decodes any broken sequence as U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>

class PacketReader;
class PacketWriter;

namespace VantrelSync {

// Longest text a field carries, in UTF-8 bytes: the length is one byte.
inline constexpr size_t WireStringMaxBytes = 255;

// Bytes SendString writes for `text` (UTF-8), the length byte included.
int32_t StringByteCount(std::string_view text);
void SendString(PacketWriter& writer, std::string_view text);
// Reads a short field as zero bytes (the reader records the failure), so the result holds NULs.
std::string ReceiveString(PacketReader& reader);

// `bytes` with every ill-formed UTF-8 sequence (each maximal ill-formed part) replaced by U+FFFD.
std::string ToValidUtf8(std::string_view bytes);

}  // namespace VantrelSync
