#pragma once
// The driver's packets as WebSocket binary messages over TCP, plain or over TLS; one message carries one
// packet. A client opens links to servers; a server binds, listens and reports each peer whose
// handshakes completed as an Opened link. Everything advances only inside Poll (no threads).
//
//   WebSocketInterface plain(settings);                                 // either role, no TLS
//   WebSocketInterface client(settings, SecureClientSettings{ca, name});  // Open only, verified TLS
//   WebSocketInterface server(settings, SecureServerSettings{chain, key}); // Bind/Listen only, TLS

#include <cstddef>
#include <memory>

#include "platform/transport/NetworkInterface.h"
#include "platform/transport/NetworkSettings.h"

namespace engine {
class Clock;
}

namespace engine::transport {

class WebSocketInterface final : public NetworkInterface {
 public:
  // Accepted TCP connections still in their handshakes, so a burst of idle sockets cannot pile up (a
  // few dozen players joining at the same moment still fit). A new connection beyond it closes the
  // oldest pending one instead of being refused: the newest is the one most likely to be a live peer.
  static constexpr size_t kMaxPendingHandshakes = 32;
  // The same per source address, checked first: one address holding idle connections only pushes out
  // its own, never another player's (a household behind one router rarely joins four at once).
  static constexpr size_t kMaxPendingHandshakesPerAddress = 4;
  // An accepted connection that has not finished its handshakes by then is closed, so idle sockets
  // cannot hold the pending slots; a real peer on a slow phone link finishes well within it.
  static constexpr double kHandshakeTimeoutSeconds = 10.0;
  // After a local Close, how long the peer may take to answer the close before the socket is dropped.
  static constexpr double kCloseTimeoutSeconds = 2.0;

  // `clock` times the handshake and close limits; the engine's clock when null.
  explicit WebSocketInterface(const NetworkSettings& settings, const Clock* clock = nullptr);
  // Client over TLS: the server's chain must end in `secure.caPem` (the only trusted authority) and its
  // certificate must carry `secure.serverName` as a subjectAltName (never only as its common name). A
  // refused certificate is logged and fails the Open with AuthenticationFailure and the reason as its
  // detail. An empty name or unusable CA is logged and every Open then fails with AuthenticationFailure.
  WebSocketInterface(const NetworkSettings& settings, const SecureClientSettings& secure, const Clock* clock = nullptr);
  // Server over TLS with the given certificate chain and key; when they cannot be loaded, Bind fails.
  WebSocketInterface(const NetworkSettings& settings, const SecureServerSettings& secure, const Clock* clock = nullptr);
  ~WebSocketInterface() override;
  WebSocketInterface(const WebSocketInterface&) = delete;
  WebSocketInterface& operator=(const WebSocketInterface&) = delete;

  bool isReliable() const override { return true; }
  size_t maxPayload() const override;

  bool Bind(const Endpoint& local) override;
  bool Listen() override;
  Endpoint localEndpoint() const override;

  LinkId Open(const Endpoint& remote) override;
  void Close(LinkId link) override;

  // Queues one binary message; false when it exceeds maxPayload, the link is not open or its write
  // queue (sendQueueCapacity messages) is full.
  bool Send(LinkId link, std::span<const uint8_t> data) override;
  void Poll(std::vector<LinkEvent>& events) override;

  InterfaceCounters counters() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::transport
