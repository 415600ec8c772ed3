#pragma once
// NetworkInterface over IPv4 UDP: one non-blocking socket for a bound server, and one connected socket
// per link a client opens (so the kernel reports an ICMP refusal for that link alone).
//
// Datagrams need no set-up: Open reports Opened on the next Poll, and a server names every sender by
// DatagramLink(remote) without keeping state for it. A refused or unreachable peer turns into a
// retryable Failed event, after which the link is gone (Open again to retry).

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "platform/transport/NetworkInterface.h"
#include "platform/transport/NetworkSettings.h"

namespace engine::transport {

class UdpInterface final : public NetworkInterface {
 public:
  explicit UdpInterface(const NetworkSettings& settings = {});
  ~UdpInterface() override;
  UdpInterface(const UdpInterface&) = delete;
  UdpInterface& operator=(const UdpInterface&) = delete;

  bool isReliable() const override { return false; }
  size_t maxPayload() const override { return maxPayload_; }

  bool Bind(const Endpoint& local) override;
  bool Listen() override;
  Endpoint localEndpoint() const override;

  LinkId Open(const Endpoint& remote) override;
  void Close(LinkId link) override;

  bool Send(LinkId link, std::span<const uint8_t> data) override;
  void Poll(std::vector<LinkEvent>& events) override;

  InterfaceCounters counters() const override { return counters_; }

 private:
  struct ClientLink {
    int socket = -1;
    Endpoint remote;
  };

  int NewSocket();
  // Reads up to the per-poll bound; false when the socket reported an error for its peer.
  bool Drain(int socket, LinkId clientLink, std::vector<LinkEvent>& events);
  void FailLink(LinkId link, std::vector<LinkEvent>& events);

  size_t maxPayload_;
  bool pathMtuDiscovery_;
  int serverSocket_ = -1;
  bool listening_ = false;
  std::map<LinkId, ClientLink> clientLinks_;
  std::vector<LinkEvent> pending_;  // Opened and Failed events raised outside Poll
  std::vector<uint8_t> buffer_;
  InterfaceCounters counters_;
};

}  // namespace engine::transport
