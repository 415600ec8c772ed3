#pragma once
// A loopback relay between clients and a server that gives their traffic a bad network, both ways.
//
// Datagram links (UDP, DTLS): each datagram may be lost, sent twice, delayed and jittered, so later ones
// overtake it. Each client gets a socket of its own towards the server, so the server tells clients apart.
// Stream links (WebSocket, TLS): a stream cannot lose, duplicate or reorder a message, and a secure one
// cannot be touched without its keys, so the bytes keep their order and all arrive; they are delayed,
// jittered and now and then stalled, as a lost segment stalls TCP while it is resent.
//
//   ShapingRelay relay(ShapingRelay::Mode::Datagram, 0, serverPort, conditions, seed);
//   clients send to 127.0.0.1:relay.port(); each pass of the caller's loop: relay.Pump(timeoutMs);
//
// Single-threaded: one thread pumps one relay.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <vector>

struct RelayConditions {
  double loss = 0;       // share of datagrams dropped, each way; on a stream, share of reads that stall
  double duplicate = 0;  // share of datagrams sent twice; never on a stream
  double delayMs = 0;    // one way
  double jitterMs = 0;   // extra delay, uniform in [0, jitterMs)
};

struct RelayCounters {
  uint64_t peers = 0;       // clients seen: datagram endpoints or stream connections
  uint64_t forwarded = 0;   // datagrams, or stream reads, passed on
  uint64_t dropped = 0;     // datagrams lost on purpose
  uint64_t duplicated = 0;  // datagrams sent twice
  uint64_t stalls = 0;      // stream reads held back by a stall
};

class ShapingRelay {
 public:
  enum class Mode : uint8_t { Datagram, Stream };

  // How long a stream stalls: about what TCP waits before it resends a lost segment.
  static constexpr double kStallMs = 200;
  // A datagram client silent this long is forgotten (its socket closed), so reconnects do not pile up.
  static constexpr double kIdleDatagramPeerMs = 60000;

  // Listens on 127.0.0.1:`listenPort` (0: any free port) and relays to 127.0.0.1:`targetPort`. Throws
  // std::runtime_error when it cannot listen.
  ShapingRelay(Mode mode, uint16_t listenPort, uint16_t targetPort, RelayConditions conditions, uint32_t seed);
  ~ShapingRelay();
  ShapingRelay(const ShapingRelay&) = delete;
  ShapingRelay& operator=(const ShapingRelay&) = delete;

  uint16_t port() const { return port_; }
  Mode mode() const { return mode_; }
  const RelayCounters& counters() const { return counters_; }

  // Passes on what has arrived and delivers what is due; waits up to `timeoutMs` for either.
  void Pump(int timeoutMs = 0);

 private:
  // Where a delivery goes: towards the server (or the client) of one peer.
  struct Delivery {
    double due = 0;
    uint64_t order = 0;  // ties keep the order of scheduling
    uint64_t peer = 0;
    bool toServer = false;
    std::vector<uint8_t> bytes;
  };
  struct Later {
    bool operator()(const Delivery& a, const Delivery& b) const {
      return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
  };
  struct Peer;

  void Receive(double now);
  void ReceiveDatagrams(int fd, double now);
  void AcceptStreams(double now);
  void ReceiveStream(uint64_t id, Peer& peer, bool fromServer, double now);
  void Schedule(uint64_t peer, bool toServer, std::vector<uint8_t> bytes, double now);
  void Deliver(Delivery& delivery);
  void FlushStream(Peer& peer, bool toServer);
  void CloseFinished(double now);
  double Delay();
  bool Chance(double share);

  Mode mode_;
  uint16_t port_ = 0;
  sockaddr_in target_{};
  RelayConditions conditions_;
  std::mt19937 random_;
  int listen_ = -1;
  uint64_t nextPeer_ = 1;
  uint64_t nextOrder_ = 0;
  std::map<uint64_t, std::unique_ptr<Peer>> peers_;
  std::priority_queue<Delivery, std::vector<Delivery>, Later> due_;
  RelayCounters counters_;
};
