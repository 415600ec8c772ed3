#pragma once
// Text form of a 32-bit IPv4 address, as the server part of a player id is written.

#include <cstdint>
#include <string>

class IPAddressExtensions {
 public:
  // Dotted quad, most significant byte first: 0x7F000001 is "127.0.0.1".
  static std::string ToString(uint32_t ip);
};
