#include "relay/ShapingRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Larger than any datagram the transport sends (1,400 bytes, 1,437 with DTLS).
constexpr size_t kDatagramBuffer = 2048;
// One read of a stream.
constexpr size_t kStreamChunk = 65536;
// Bytes waiting for a slow reader before the relay stops reading from the other side.
constexpr size_t kMaxUnsentBytes = 1 << 20;
// Directions of a peer's traffic, as indexes.
constexpr size_t kToClient = 0;
constexpr size_t kToServer = 1;

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

uint64_t EndpointKey(const sockaddr_in& a) { return (uint64_t{ntohl(a.sin_addr.s_addr)} << 16) | ntohs(a.sin_port); }

}  // namespace

struct ShapingRelay::Peer {
  int upstream = -1;    // towards the server
  int downstream = -1;  // stream: the client's connection (datagrams answer through the listening socket)
  sockaddr_in client{};
  double lastHeard = 0;
  // Stream only, by direction: when the last scheduled read is due (later reads are not due before it,
  // so the stream keeps its order), reads scheduled and not yet due, bytes due and not yet written.
  double lastDue[2] = {0, 0};
  size_t scheduled[2] = {0, 0};
  std::vector<uint8_t> unsent[2];
  // A side closed or failed: the connection goes once what it sent before is through.
  bool ended = false;

  ~Peer() {
    if (upstream >= 0) ::close(upstream);
    if (downstream >= 0) ::close(downstream);
  }
};

ShapingRelay::ShapingRelay(Mode mode, uint16_t listenPort, uint16_t targetPort, RelayConditions conditions,
                           uint32_t seed)
    : mode_(mode), target_(Loopback(targetPort)), conditions_(conditions), random_(seed) {
  listen_ = ::socket(AF_INET, mode == Mode::Datagram ? SOCK_DGRAM : SOCK_STREAM, 0);
  if (listen_ < 0) throw std::runtime_error("relay: no socket");
  const int yes = 1;
  if (mode == Mode::Stream) ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in local = Loopback(listenPort);
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      (mode == Mode::Stream && ::listen(listen_, SOMAXCONN) != 0)) {
    ::close(listen_);
    throw std::runtime_error("relay: cannot listen on port " + std::to_string(listenPort));
  }
  socklen_t size = sizeof local;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&local), &size);
  port_ = ntohs(local.sin_port);
  SetNonBlocking(listen_);
}

ShapingRelay::~ShapingRelay() {
  peers_.clear();
  if (listen_ >= 0) ::close(listen_);
}

double ShapingRelay::Delay() {
  std::uniform_real_distribution<double> jitter(0.0, conditions_.jitterMs);
  return conditions_.delayMs + (conditions_.jitterMs > 0 ? jitter(random_) : 0.0);
}

bool ShapingRelay::Chance(double share) {
  if (share <= 0) return false;
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  return draw(random_) < share;
}

void ShapingRelay::Pump(int timeoutMs) {
  // What to wait for: the listening socket, every peer's sockets (reading while the other side keeps up,
  // writing while bytes wait), and the next delivery.
  std::vector<pollfd> fds{{listen_, POLLIN, 0}};
  std::vector<std::pair<uint64_t, bool>> owners{{0, false}};  // peer, and whether it is its server side
  for (const auto& [id, peer] : peers_) {
    const bool stream = mode_ == Mode::Stream;
    short up = stream && peer->unsent[kToClient].size() > kMaxUnsentBytes ? 0 : POLLIN;
    if (!peer->unsent[kToServer].empty()) up |= POLLOUT;
    fds.push_back({peer->upstream, up, 0});
    owners.emplace_back(id, true);
    if (!stream) continue;
    short down = peer->unsent[kToServer].size() > kMaxUnsentBytes ? 0 : POLLIN;
    if (!peer->unsent[kToClient].empty()) down |= POLLOUT;
    fds.push_back({peer->downstream, down, 0});
    owners.emplace_back(id, false);
  }
  double wait = std::max(timeoutMs, 0);
  if (!due_.empty()) wait = std::clamp(due_.top().due - NowMs(), 0.0, wait);
  ::poll(fds.data(), fds.size(), static_cast<int>(std::ceil(wait)));

  const double now = NowMs();
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    if (i == 0) {
      Receive(now);
      continue;
    }
    const auto found = peers_.find(owners[i].first);
    if (found == peers_.end()) continue;
    Peer& peer = *found->second;
    const bool serverSide = owners[i].second;
    if (mode_ == Mode::Datagram) {
      ReceiveDatagrams(peer.upstream, now);
      continue;
    }
    if ((fds[i].revents & POLLOUT) != 0) FlushStream(peer, serverSide);
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReceiveStream(found->first, peer, serverSide, now);
  }
  while (!due_.empty() && due_.top().due <= now) {
    Delivery delivery = due_.top();
    due_.pop();
    Deliver(delivery);
  }
  CloseFinished(now);
}

void ShapingRelay::Receive(double now) {
  if (mode_ == Mode::Datagram) {
    ReceiveDatagrams(listen_, now);
  } else {
    AcceptStreams(now);
  }
}

void ShapingRelay::ReceiveDatagrams(int fd, double now) {
  uint8_t buffer[kDatagramBuffer];
  for (;;) {
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n < 0) {
      // A refused datagram (the server's port closed) reports on the next read; nothing more to do.
      if (errno == ECONNREFUSED) continue;
      return;
    }
    uint64_t id = 0;
    bool toServer = fd == listen_;
    if (toServer) {
      const uint64_t key = EndpointKey(from);
      for (const auto& [peerId, peer] : peers_)
        if (EndpointKey(peer->client) == key) id = peerId;
      if (id == 0) {
        auto peer = std::make_unique<Peer>();
        peer->client = from;
        peer->upstream = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (peer->upstream < 0 ||
            ::connect(peer->upstream, reinterpret_cast<const sockaddr*>(&target_), sizeof target_) != 0) {
          continue;
        }
        SetNonBlocking(peer->upstream);
        id = nextPeer_++;
        peers_.emplace(id, std::move(peer));
        ++counters_.peers;
      }
    } else {
      for (const auto& [peerId, peer] : peers_)
        if (peer->upstream == fd) id = peerId;
      if (id == 0) return;
    }
    peers_[id]->lastHeard = now;
    if (Chance(conditions_.loss)) {
      ++counters_.dropped;
      continue;
    }
    const bool twice = Chance(conditions_.duplicate);
    if (twice) ++counters_.duplicated;
    for (int copy = twice ? 2 : 1; copy > 0; --copy) {
      // Each copy has a delay of its own: the jitter reorders datagrams, duplicates included.
      Schedule(id, toServer, std::vector<uint8_t>(buffer, buffer + n), now + Delay());
    }
  }
}

void ShapingRelay::AcceptStreams(double now) {
  for (;;) {
    const int client = ::accept(listen_, nullptr, nullptr);
    if (client < 0) return;
    auto peer = std::make_unique<Peer>();
    peer->downstream = client;
    peer->lastHeard = now;
    peer->upstream = ::socket(AF_INET, SOCK_STREAM, 0);
    // On loopback a connect is answered at once; a refused one closes the client's connection too.
    if (peer->upstream < 0 ||
        ::connect(peer->upstream, reinterpret_cast<const sockaddr*>(&target_), sizeof target_) != 0) {
      continue;
    }
    SetNonBlocking(peer->upstream);
    SetNonBlocking(client);
    peers_.emplace(nextPeer_++, std::move(peer));
    ++counters_.peers;
  }
}

void ShapingRelay::ReceiveStream(uint64_t id, Peer& peer, bool fromServer, double now) {
  const size_t direction = fromServer ? kToClient : kToServer;
  const int fd = fromServer ? peer.upstream : peer.downstream;
  std::vector<uint8_t> chunk(kStreamChunk);
  const ssize_t n = ::read(fd, chunk.data(), chunk.size());
  if (n < 0 && WouldBlock()) return;
  if (n <= 0) {
    peer.ended = true;
    return;
  }
  chunk.resize(static_cast<size_t>(n));
  peer.lastHeard = now;
  // A stall holds this read, and so everything behind it, a resend time longer; and no read is due
  // before the one ahead of it: the stream keeps its order whatever the jitter.
  double due = now + Delay();
  if (Chance(conditions_.loss)) {
    ++counters_.stalls;
    due += kStallMs;
  }
  due = std::max(due, peer.lastDue[direction]);
  peer.lastDue[direction] = due;
  ++peer.scheduled[direction];
  Schedule(id, !fromServer, std::move(chunk), due);
}

void ShapingRelay::Schedule(uint64_t peer, bool toServer, std::vector<uint8_t> bytes, double due) {
  ++counters_.forwarded;
  due_.push({due, nextOrder_++, peer, toServer, std::move(bytes)});
}

void ShapingRelay::Deliver(Delivery& delivery) {
  const auto found = peers_.find(delivery.peer);
  if (found == peers_.end()) return;
  Peer& peer = *found->second;
  if (mode_ == Mode::Datagram) {
    if (delivery.toServer) {
      ::send(peer.upstream, delivery.bytes.data(), delivery.bytes.size(), 0);
    } else {
      ::sendto(listen_, delivery.bytes.data(), delivery.bytes.size(), 0,
               reinterpret_cast<const sockaddr*>(&peer.client), sizeof peer.client);
    }
    return;
  }
  const size_t direction = delivery.toServer ? kToServer : kToClient;
  --peer.scheduled[direction];
  std::vector<uint8_t>& unsent = peer.unsent[direction];
  unsent.insert(unsent.end(), delivery.bytes.begin(), delivery.bytes.end());
  FlushStream(peer, delivery.toServer);
}

void ShapingRelay::FlushStream(Peer& peer, bool toServer) {
  std::vector<uint8_t>& unsent = peer.unsent[toServer ? kToServer : kToClient];
  const int fd = toServer ? peer.upstream : peer.downstream;
  while (!unsent.empty()) {
    const ssize_t n = ::send(fd, unsent.data(), unsent.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (!WouldBlock()) {
        peer.ended = true;
        unsent.clear();
      }
      return;
    }
    unsent.erase(unsent.begin(), unsent.begin() + n);
  }
}

void ShapingRelay::CloseFinished(double now) {
  std::erase_if(peers_, [&](const auto& entry) {
    const Peer& peer = *entry.second;
    if (mode_ == Mode::Datagram) return now - peer.lastHeard > kIdleDatagramPeerMs;
    // What either side sent before the end is delivered first: a Disconnect must reach the other side.
    const bool through = peer.scheduled[kToClient] == 0 && peer.scheduled[kToServer] == 0 &&
                         peer.unsent[kToClient].empty() && peer.unsent[kToServer].empty();
    return peer.ended && through;
  });
}
