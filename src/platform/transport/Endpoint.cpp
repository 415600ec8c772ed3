/*
 * Turns dotted IPv4 text into a host-order address and back. Parse walks the text once with a
 * cursor, and the text functions read the bytes from the top down.
 */
#include "platform/transport/Endpoint.h"

#include <charconv>

namespace engine::transport {

std::optional<Endpoint> Endpoint::Parse(std::string_view ipv4, uint16_t port) {
  uint32_t address = 0;
  const char* cursor = ipv4.data();
  const char* const end = ipv4.data() + ipv4.size();
  for (int octet = 0; octet < 4; ++octet) {
    if (octet > 0) {
      if (cursor == end || *cursor != '.') return std::nullopt;
      ++cursor;
    }
    // Decimal digits only, at most three, no sign: "1.2.3.4" but not "+1", "0x1" or "1234".
    const char* digitsEnd = cursor;
    while (digitsEnd != end && *digitsEnd >= '0' && *digitsEnd <= '9') ++digitsEnd;
    if (digitsEnd == cursor || digitsEnd - cursor > 3) return std::nullopt;
    unsigned value = 0;
    // One to three digits fit easily, so the result needs no error check.
    std::from_chars(cursor, digitsEnd, value);
    if (value > 255) return std::nullopt;
    address = (address << 8) | value;
    cursor = digitsEnd;
  }
  // Text left after the fourth octet, as in "1.2.3.4.5", is refused.
  if (cursor != end) return std::nullopt;
  return Endpoint{address, port};
}

std::string Endpoint::AddressText() const {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24) text += '.';
    text += std::to_string((address >> shift) & 0xFFu);
  }
  return text;
}

std::string Endpoint::ToString() const { return AddressText() + ":" + std::to_string(port); }

}  // namespace engine::transport
