#pragma once
// DTLS 1.2 over any datagram NetworkInterface (UDP, the in-memory network). A link opens once the
// handshake is done; each Send becomes one encrypted record in one datagram.
//
// Client: the server's chain must end in the given CA (no system roots) and carry the server name (a
// DNS name as a DNS entry, an IPv4 literal as an IP entry; the subject's common name never counts). A
// failed handshake or check is a Failed event with AuthenticationFailure that is not retryable, whose
// detail says why a certificate was refused; a server that does not answer is no failure here (the
// driver's connect attempts time it out).
//
// Server: a stranger first gets a stateless HelloVerifyRequest whose cookie is an HMAC of its address
// and port; only a ClientHello that returns the cookie creates a session. No reply to an unverified
// peer is larger than the datagram it answers.
//
// OpenSSL's DTLS timer runs on real time, so its own retransmission is switched off and the last
// handshake flight is resent verbatim on this interface's clock (see docs/transport.md).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/transport/NetworkInterface.h"
#include "platform/transport/NetworkSettings.h"

namespace engine {
class Clock;
}

namespace engine::transport {

class DtlsInterface final : public NetworkInterface {
 public:
  // `clock` times handshake resends; the engine's clock when null.
  DtlsInterface(std::unique_ptr<NetworkInterface> inner, const SecureClientSettings& client,
                const Clock* clock = nullptr);
  DtlsInterface(std::unique_ptr<NetworkInterface> inner, const SecureServerSettings& server,
                const Clock* clock = nullptr);
  ~DtlsInterface() override;
  DtlsInterface(const DtlsInterface&) = delete;
  DtlsInterface& operator=(const DtlsInterface&) = delete;

  bool isReliable() const override { return false; }
  // The inner payload less one record's header, explicit nonce and tag.
  size_t maxPayload() const override;

  bool Bind(const Endpoint& local) override;
  bool Listen() override;
  Endpoint localEndpoint() const override;

  LinkId Open(const Endpoint& remote) override;
  // Sends close_notify on an open link, then forgets it.
  void Close(LinkId link) override;

  bool Send(LinkId link, std::span<const uint8_t> data) override;
  void Poll(std::vector<LinkEvent>& events) override;

  // Includes what the inner interface dropped.
  InterfaceCounters counters() const override;

  // Empty when the settings were usable. Otherwise the reason, and the interface refuses to work:
  // every Open fails with AuthenticationFailure and Bind returns false.
  const std::string& configurationError() const;
  // Peers past the cookie exchange, handshaking or open.
  size_t sessionCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::transport
