#pragma once
// What the driver sends its packets through: a datagram socket (UDP, DTLS over UDP, the in-memory
// network) or a stream of WebSocket messages (plain or over TLS). Everything is polled; nothing calls
// back from another thread.
//
// A link is one peer. Datagram interfaces name a peer by its endpoint and keep no state for it, so a
// datagram from a stranger costs nothing until the driver accepts it. Stream and secure interfaces
// create a link once their own handshake is done and report it with Opened.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/transport/DisconnectReason.h"
#include "platform/transport/Endpoint.h"

namespace engine::transport {

using LinkId = uint64_t;
constexpr LinkId kNoLink = 0;

// The stateless link id of a datagram peer.
constexpr LinkId DatagramLink(const Endpoint& e) { return (uint64_t{1} << 48) | (uint64_t{e.address} << 16) | e.port; }

enum class LinkEventType : uint8_t {
  Opened,    // the link can carry data (a client's Open completed, or a server accepted a peer)
  Received,  // one datagram or message in `data`
  Failed,    // an Open did not complete; `retryable` tells whether trying again may help
  Closed,    // the peer closed the link or it broke; `reason` says why
};

struct LinkEvent {
  LinkEventType type;
  LinkId link = kNoLink;
  Endpoint remote;
  std::vector<uint8_t> data;
  DisconnectReason reason = DisconnectReason::Default;
  bool retryable = false;
  // Failed: why, in words, when the interface can say (a refused server certificate); else empty.
  std::string detail{};
};

// An event with only its kind, link and peer set.
inline LinkEvent MakeLinkEvent(LinkEventType type, LinkId link, const Endpoint& remote) {
  LinkEvent e;
  e.type = type;
  e.link = link;
  e.remote = remote;
  return e;
}

// Counters for what an interface threw away; the driver adds its own.
struct InterfaceCounters {
  uint64_t datagramsDropped = 0;  // unparseable, oversized, for unknown links, over a queue's bound
  uint64_t sendFailures = 0;
};

class NetworkInterface {
 public:
  virtual ~NetworkInterface() = default;

  // Stream interfaces deliver every message once and in order: the reliable stage becomes a pass-through.
  virtual bool isReliable() const = 0;
  // Most bytes one Send may carry (the driver's packet, headers included).
  virtual size_t maxPayload() const = 0;

  // Server side. Bind to a local endpoint (port 0 picks a free one), then Listen for peers.
  virtual bool Bind(const Endpoint& local) = 0;
  virtual bool Listen() = 0;
  virtual Endpoint localEndpoint() const = 0;

  // Client side: starts opening a link to `remote`; Opened or Failed follows from Poll.
  virtual LinkId Open(const Endpoint& remote) = 0;
  // Ends the link at once; no event follows for it.
  virtual void Close(LinkId link) = 0;

  // False when the data cannot be handed to the network (too large, link gone, socket error).
  virtual bool Send(LinkId link, std::span<const uint8_t> data) = 0;
  // Appends everything that happened since the last poll; never blocks.
  virtual void Poll(std::vector<LinkEvent>& events) = 0;

  virtual InterfaceCounters counters() const = 0;
};

}  // namespace engine::transport
