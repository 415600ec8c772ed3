#pragma once
// An IPv4 address and port. Only literals are accepted: the client never resolves names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine::transport {

struct Endpoint {
  uint32_t address = 0;  // host byte order: 127.0.0.1 is 0x7F000001
  uint16_t port = 0;

  static constexpr Endpoint Loopback(uint16_t port) { return {0x7F000001u, port}; }
  static constexpr Endpoint Any(uint16_t port) { return {0, port}; }
  // "a.b.c.d" in decimal; nullopt for anything else.
  static std::optional<Endpoint> Parse(std::string_view ipv4, uint16_t port);

  // "a.b.c.d:port"
  std::string ToString() const;
  std::string AddressText() const;

  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

}  // namespace engine::transport
