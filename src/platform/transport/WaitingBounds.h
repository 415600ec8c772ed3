#pragma once
// The rule for connections that wait on their peer (a WebSocket server's handshakes, the dev server's
// wait for a hello): a newcomer is never refused. When its address already has `perAddress` connections
// waiting, the oldest of that address makes way; otherwise, when `overall` are waiting, the oldest of
// all does. Whoever holds idle connections open only pushes out their own, and a live peer, which is
// always the newest, gets in at once.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::transport {

struct WaitingBounds {
  size_t perAddress = 0;
  size_t overall = 0;
};

// `waiting` lists the waiting connections oldest first; `addressOf(entry)` is an entry's IPv4 address.
// The entry that must make way for a newcomer from `address`, or null when it fits.
template <typename Entry, typename AddressOf>
const Entry* MakeWayFor(uint32_t address, const std::vector<Entry>& waiting, WaitingBounds bounds,
                        AddressOf addressOf) {
  const Entry* oldestFromAddress = nullptr;
  size_t fromAddress = 0;
  for (const Entry& entry : waiting) {
    if (addressOf(entry) != address) continue;
    if (oldestFromAddress == nullptr) oldestFromAddress = &entry;
    ++fromAddress;
  }
  if (oldestFromAddress != nullptr && fromAddress >= bounds.perAddress) return oldestFromAddress;
  if (!waiting.empty() && waiting.size() >= bounds.overall) return &waiting.front();
  return nullptr;
}

}  // namespace engine::transport
