#pragma once
// A UDP relay on loopback that drops a share of the datagrams passing through it, both ways. The first
// sender becomes the client; everything else from the server's port goes back to it. Both transports
// in a comparison go through the same kind of relay, so they see the same network.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <stdexcept>

class LossyRelay {
 public:
  LossyRelay(uint16_t serverPort, double loss, uint32_t seed) : loss_(loss), random_(seed) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket_ < 0) throw std::runtime_error("relay socket");
    sockaddr_in local = Loopback(0);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) throw std::runtime_error("relay bind");
    socklen_t size = sizeof local;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size);
    port_ = ntohs(local.sin_port);
    ::fcntl(socket_, F_SETFL, O_NONBLOCK);
    server_ = Loopback(serverPort);
  }
  ~LossyRelay() { ::close(socket_); }
  LossyRelay(const LossyRelay&) = delete;
  LossyRelay& operator=(const LossyRelay&) = delete;

  uint16_t port() const { return port_; }

  // Forwards everything waiting; returns the number of datagrams that arrived.
  int Pump() {
    int count = 0;
    uint8_t buffer[2048];
    for (;;) {
      sockaddr_in from{};
      socklen_t size = sizeof from;
      const ssize_t n = ::recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
      if (n < 0) return count;
      ++count;
      const bool fromServer = from.sin_port == server_.sin_port && from.sin_addr.s_addr == server_.sin_addr.s_addr;
      if (!fromServer && !haveClient_) {
        client_ = from;
        haveClient_ = true;
      }
      if (drop_(random_) < loss_) continue;
      const sockaddr_in& to = fromServer ? client_ : server_;
      if (fromServer && !haveClient_) continue;
      ::sendto(socket_, buffer, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
  }

 private:
  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }

  int socket_ = -1;
  uint16_t port_ = 0;
  sockaddr_in server_{};
  sockaddr_in client_{};
  bool haveClient_ = false;
  double loss_;
  std::mt19937 random_;
  std::uniform_real_distribution<double> drop_{0.0, 1.0};
};
