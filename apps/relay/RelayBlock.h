#pragma once
// The relay for a whole server: four shaping relays on consecutive ports, in the order of the server's
// four listeners (plain UDP, DTLS, WebSocket, secure WebSocket), so a client given the relay's base port
// reaches the server's listener of the transport it picks. Each relay is pumped by a thread of its own.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "relay/ShapingRelay.h"

class RelayBlock {
 public:
  // Transports in port order; the datagram ones are shaped per datagram, the stream ones per read.
  static constexpr const char* kTransports[] = {"udp", "dtls", "ws", "wss"};
  // Attempts at finding four consecutive free ports for base port 0.
  static constexpr int kPortBlockAttempts = 64;

  // Relays base..base+3 to target..target+3 (base 0: a free block). Throws std::runtime_error when the
  // ports cannot be had.
  RelayBlock(uint16_t base, uint16_t target, const RelayConditions& conditions, uint32_t seed);

  uint16_t port() const { return relays_.front()->port(); }
  // Pumps every relay until `stop` is set.
  void Run(const std::atomic<bool>& stop);
  // One line per transport: "relay KIND peers=N forwarded=N dropped=N duplicated=N stalls=N".
  std::vector<std::string> Summary() const;

 private:
  bool TryOpen(uint16_t base, uint16_t target, const RelayConditions& conditions, uint32_t seed);

  std::vector<std::unique_ptr<ShapingRelay>> relays_;
};
