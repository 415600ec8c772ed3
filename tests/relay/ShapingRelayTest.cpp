// The soak's relay on loopback sockets: a stream keeps every byte and its order through delay, jitter and
// stalls; datagrams are duplicated as asked and each client's replies find their way back to it.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "relay/ShapingRelay.h"

namespace {

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A socket closed when the test ends.
struct Socket {
  explicit Socket(int type) : fd(::socket(AF_INET, type, 0)) {}
  ~Socket() { ::close(fd); }
  uint16_t Bind() {
    sockaddr_in a = Loopback(0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return ntohs(a.sin_port);
  }
  int fd;
};

// Pumps the relay until `done` holds or ten seconds pass.
bool PumpUntil(ShapingRelay& relay, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    relay.Pump(1);
  }
  return true;
}

TEST(ShapingRelayTest, AStreamKeepsEveryByteInOrderThroughJitterAndStalls) {
  Socket server(SOCK_STREAM);
  const uint16_t serverPort = server.Bind();
  ASSERT_EQ(::listen(server.fd, 1), 0);
  // Every other read stalls; the jitter alone would reorder reads that were not held in line.
  ShapingRelay relay(ShapingRelay::Mode::Stream, 0, serverPort, {0.5, 0.5, 5, 30}, 7);

  Socket client(SOCK_STREAM);
  const sockaddr_in to = Loopback(relay.port());
  ASSERT_EQ(::connect(client.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
  int accepted = -1;
  ASSERT_TRUE(PumpUntil(relay, [&] { return (accepted = ::accept(server.fd, nullptr, nullptr)) >= 0; }));
  ::fcntl(accepted, F_SETFL, O_NONBLOCK);
  ::fcntl(client.fd, F_SETFL, O_NONBLOCK);

  // Both ways at once, in writes of many sizes, as the reads of the other end come.
  std::vector<uint8_t> sent;
  for (size_t i = 0; i < 40000; ++i) sent.push_back(static_cast<uint8_t>(i * 7 + i / 251));
  size_t up = 0;
  size_t down = 0;
  std::vector<uint8_t> atServer;
  std::vector<uint8_t> atClient;
  auto pass = [&] {
    const size_t piece = 1 + (up * 13) % 900;
    if (up < sent.size()) {
      const ssize_t n = ::send(client.fd, sent.data() + up, std::min(piece, sent.size() - up), MSG_NOSIGNAL);
      if (n > 0) up += static_cast<size_t>(n);
    }
    if (down < sent.size()) {
      const ssize_t n = ::send(accepted, sent.data() + down, std::min(piece, sent.size() - down), MSG_NOSIGNAL);
      if (n > 0) down += static_cast<size_t>(n);
    }
    uint8_t buffer[4096];
    for (auto [fd, into] : {std::pair{accepted, &atServer}, std::pair{client.fd, &atClient}}) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) into->insert(into->end(), buffer, buffer + n);
    }
    return atServer.size() >= sent.size() && atClient.size() >= sent.size();
  };
  EXPECT_TRUE(PumpUntil(relay, pass));
  ::close(accepted);
  EXPECT_EQ(atServer, sent);
  EXPECT_EQ(atClient, sent);
  EXPECT_GT(relay.counters().stalls, 0u);
  EXPECT_EQ(relay.counters().dropped, 0u) << "a stream loses nothing";
}

TEST(ShapingRelayTest, DatagramsAreDuplicatedAndEachClientHearsItsOwnReplies) {
  Socket server(SOCK_DGRAM);
  const uint16_t serverPort = server.Bind();
  ShapingRelay relay(ShapingRelay::Mode::Datagram, 0, serverPort, {0, 1, 0, 10}, 7);
  Socket a(SOCK_DGRAM);
  Socket b(SOCK_DGRAM);
  a.Bind();
  b.Bind();
  const sockaddr_in to = Loopback(relay.port());
  for (const auto& [socket, byte] : {std::pair{&a, uint8_t{'a'}}, std::pair{&b, uint8_t{'b'}}})
    ASSERT_EQ(::sendto(socket->fd, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 1);

  // The server echoes every datagram to whoever it came from: the relay's socket for that client.
  std::map<uint8_t, int> atServer;
  std::map<int, std::vector<uint8_t>> atClients;
  auto pass = [&] {
    uint8_t byte = 0;
    sockaddr_in from{};
    socklen_t size = sizeof from;
    if (::recvfrom(server.fd, &byte, 1, 0, reinterpret_cast<sockaddr*>(&from), &size) == 1) {
      ++atServer[byte];
      ::sendto(server.fd, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&from), size);
    }
    for (const Socket* s : {&a, &b})
      if (::recv(s->fd, &byte, 1, 0) == 1) atClients[s->fd].push_back(byte);
    return atClients[a.fd].size() == 4 && atClients[b.fd].size() == 4;
  };
  EXPECT_TRUE(PumpUntil(relay, pass));
  EXPECT_EQ(atServer, (std::map<uint8_t, int>{{'a', 2}, {'b', 2}}));
  EXPECT_EQ(atClients[a.fd], std::vector<uint8_t>(4, 'a')) << "each copy of each echo, and only its own";
  EXPECT_EQ(atClients[b.fd], std::vector<uint8_t>(4, 'b'));
  EXPECT_EQ(relay.counters().peers, 2u);
}

}  // namespace
