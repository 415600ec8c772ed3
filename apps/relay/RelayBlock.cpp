#include "relay/RelayBlock.h"

#include <stdexcept>
#include <thread>

namespace {

constexpr int kTransportCount = 4;
// Longest a relay's thread waits before it looks at the stop flag again.
constexpr int kPumpTimeoutMs = 10;

}  // namespace

RelayBlock::RelayBlock(uint16_t base, uint16_t target, const RelayConditions& conditions, uint32_t seed) {
  if (base != 0) {
    if (!TryOpen(base, target, conditions, seed))
      throw std::runtime_error("ports " + std::to_string(base) + " to " + std::to_string(base + 3) + " are not free");
    return;
  }
  for (int attempt = 0; attempt < kPortBlockAttempts; ++attempt) {
    // The system picks a port for the first relay; the block it starts is tried once the probe let go.
    const uint16_t picked = ShapingRelay(ShapingRelay::Mode::Datagram, 0, target, conditions, seed).port();
    if (picked == 0 || picked > 0xFFFF - 3) continue;
    if (TryOpen(picked, target, conditions, seed)) return;
  }
  throw std::runtime_error("no block of four free ports found");
}

bool RelayBlock::TryOpen(uint16_t base, uint16_t target, const RelayConditions& conditions, uint32_t seed) {
  relays_.clear();
  try {
    for (int k = 0; k < kTransportCount; ++k) {
      const auto mode = k < 2 ? ShapingRelay::Mode::Datagram : ShapingRelay::Mode::Stream;
      // A seed of its own per relay: the four draw independently.
      relays_.push_back(std::make_unique<ShapingRelay>(mode, static_cast<uint16_t>(base + k),
                                                       static_cast<uint16_t>(target + k), conditions, seed + k));
    }
  } catch (const std::runtime_error&) {
    relays_.clear();
    return false;
  }
  return true;
}

void RelayBlock::Run(const std::atomic<bool>& stop) {
  std::vector<std::thread> threads;
  for (const auto& relay : relays_) {
    threads.emplace_back([&stop, r = relay.get()] {
      while (!stop.load()) r->Pump(kPumpTimeoutMs);
    });
  }
  for (std::thread& t : threads) t.join();
}

std::vector<std::string> RelayBlock::Summary() const {
  std::vector<std::string> lines;
  for (size_t k = 0; k < relays_.size(); ++k) {
    const RelayCounters& c = relays_[k]->counters();
    lines.push_back(std::string("relay ") + kTransports[k] + " peers=" + std::to_string(c.peers) +
                    " forwarded=" + std::to_string(c.forwarded) + " dropped=" + std::to_string(c.dropped) +
                    " duplicated=" + std::to_string(c.duplicated) + " stalls=" + std::to_string(c.stalls));
  }
  return lines;
}
