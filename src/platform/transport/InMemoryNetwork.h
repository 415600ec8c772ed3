#pragma once
// A network in memory, for deterministic tests: it owns the "wire" and hands out interfaces bound to
// made-up endpoints. Datagrams meet loss, delay, jitter, duplication and reordering drawn from a seeded
// generator on a given clock (a ManualClock in tests), and reach the receiving interface's Poll once
// their delivery time has come. A datagram to an endpoint nobody bound comes back to the sender as a
// retryable Failed, as an ICMP "port unreachable" does.
//
// In stream mode the interfaces behave like WebSocket links instead: reliable and in order, opened and
// closed explicitly, a refused Open failing retryably.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/transport/Endpoint.h"
#include "platform/transport/NetworkInterface.h"

namespace engine {
class Clock;
}

namespace engine::transport {

struct InMemoryConditions {
  double lossRate = 0;       // share of datagrams that vanish
  double duplicateRate = 0;  // share delivered twice
  double reorderRate = 0;    // share held back by reorderDelayMS, so that later ones overtake them
  double reorderDelayMS = 0;
  double delayMS = 0;   // one way
  double jitterMS = 0;  // extra delay, uniform in [0, jitterMS)
};

class InMemoryNetwork {
 public:
  enum class Mode : uint8_t { Datagram, Stream };
  struct Options {
    Mode mode = Mode::Datagram;
    size_t maxPayload = 1472;  // a UDP payload on a 1500-byte Ethernet path
    uint32_t seed = 1;
  };
  struct Wire;
  using Tap = std::function<void(const Endpoint& from, const Endpoint& to, std::span<const uint8_t> data)>;

  // `clock` gives delivery times; the engine's clock when null.
  explicit InMemoryNetwork(const Clock* clock = nullptr);
  InMemoryNetwork(const Clock* clock, Options options);
  ~InMemoryNetwork();
  InMemoryNetwork(const InMemoryNetwork&) = delete;
  InMemoryNetwork& operator=(const InMemoryNetwork&) = delete;

  // Each interface has an address of its own (10.0.0.x) and binds a port on Bind or its first Open.
  std::unique_ptr<NetworkInterface> CreateInterface();

  // Applies to every datagram sent from now on; streams only take the delay.
  void SetConditions(const InMemoryConditions& conditions);
  // Sees every datagram or stream message handed to the wire, before conditions apply.
  void SetTap(Tap tap);
  // Delivers `data` to whoever is bound at `to` as a datagram from `from`, at once and untouched.
  void Inject(const Endpoint& from, const Endpoint& to, std::vector<uint8_t> data);
  // Stream mode: every open link breaks; both ends see Closed with retryable set.
  void BreakStreams();

 private:
  std::shared_ptr<Wire> wire_;
};

}  // namespace engine::transport
