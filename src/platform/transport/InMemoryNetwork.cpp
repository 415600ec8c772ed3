/*
 * Simulates datagram and stream links inside one process by queuing events with a delivery time.
 * The interfaces share one Wire, which holds the bound endpoints, the stream ends, the random
 * generator and the conditions. Opening, sending and closing post events to the inbox of the node
 * concerned, and that node's Poll hands out those that have come due. The wire keeps bare pointers
 * to nodes inside the interfaces, so an interface removes its streams and its binding when it is
 * destroyed. There is no locking, so all users of a network must share a thread.
 */
#include "platform/transport/InMemoryNetwork.h"

#include <algorithm>
#include <queue>
#include <random>
#include <unordered_map>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"

namespace engine::transport {
namespace {

// A socket's receive buffer holds a bounded number of datagrams; beyond it they are lost.
constexpr size_t kInboxCapacity = 8192;
// Where made-up addresses and ports start: a private network and the dynamic port range.
constexpr uint32_t kFirstAddress = 0x0A000001u;  // 10.0.0.1
constexpr uint16_t kFirstPort = 49152;
// Stream link ids count up from here, far below the datagram link ids (bit 48 set).
constexpr LinkId kFirstStream = 1;

uint64_t Key(const Endpoint& e) { return (uint64_t{e.address} << 16) | e.port; }
bool IsDatagramLink(LinkId link) { return (link >> 48) == 1; }
Endpoint DatagramEndpoint(LinkId link) {
  return Endpoint{static_cast<uint32_t>(link >> 16), static_cast<uint16_t>(link & 0xFFFF)};
}

struct Delivery {
  double at = 0;
  uint64_t order = 0;
  LinkEvent event;
  // With std::greater as its comparison the queue puts the earliest delivery on top. Equal times
  // fall back to posting order, which keeps stream messages in sequence.
  bool operator>(const Delivery& other) const { return at != other.at ? at > other.at : order > other.order; }
};

// One interface's presence on the wire.
struct Node {
  uint32_t address = 0;
  Endpoint local;
  bool bound = false;
  bool listening = false;
  std::priority_queue<Delivery, std::vector<Delivery>, std::greater<>> inbox;
  InterfaceCounters counters;
};

// One side of a stream, stored under its own link id. As long as `open` is true the peer's entry
// exists too, because CloseStream clears the flag on the peer before it erases this one.
struct StreamEnd {
  Node* owner = nullptr;
  LinkId peer = kNoLink;
  Endpoint remote;
  double lastDelivery = 0;  // keeps each direction in order
  bool open = true;
};

}  // namespace

struct InMemoryNetwork::Wire {
  const Clock* clock = nullptr;
  Options options;
  InMemoryConditions conditions;
  std::mt19937 random;
  Tap tap;
  uint64_t order = 0;
  uint32_t nextAddress = kFirstAddress;
  uint16_t nextPort = kFirstPort;
  LinkId nextStream = kFirstStream;
  std::unordered_map<uint64_t, Node*> bound;
  std::unordered_map<LinkId, StreamEnd> streams;

  double Now() const { return clock->Now(); }
  // Uniform in [0, 1), from raw draws so every standard library gives the same sequence.
  double Unit() { return static_cast<double>(random()) / 4294967296.0; }
  // A rate of zero draws nothing from the generator, so switching a condition on shifts the random
  // sequence of everything that follows.
  bool Chance(double rate) { return rate > 0 && Unit() < rate; }

  void Post(Node& to, double at, LinkEvent event) {
    if (to.inbox.size() >= kInboxCapacity) {
      ++to.counters.datagramsDropped;
      return;
    }
    to.inbox.push(Delivery{at, order++, std::move(event)});
  }

  Node* Lookup(const Endpoint& e) {
    const auto it = bound.find(Key(e));
    return it == bound.end() ? nullptr : it->second;
  }

  bool Bind(Node& node, const Endpoint& local) {
    if (node.bound) return false;
    Endpoint chosen{local.address == 0 ? node.address : local.address, local.port};
    if (chosen.port == 0) {
      // Tries each of the 16384 dynamic ports at most once, wrapping from 65535 to 49152, and
      // gives up when every one is taken at this address.
      for (int tries = 0; tries < 65536 - kFirstPort && chosen.port == 0; ++tries) {
        const uint16_t candidate = nextPort;
        nextPort = nextPort == 65535 ? kFirstPort : static_cast<uint16_t>(nextPort + 1);
        if (!Lookup({chosen.address, candidate})) chosen.port = candidate;
      }
      if (chosen.port == 0) return false;
    } else if (Lookup(chosen)) {
      return false;
    }
    node.local = chosen;
    node.bound = true;
    bound[Key(chosen)] = &node;
    return true;
  }

  double Delay() const { return conditions.delayMS / 1000.0; }

  void CloseStream(LinkId id, bool retryable) {
    const auto it = streams.find(id);
    if (it == streams.end()) return;
    if (const auto peer = streams.find(it->second.peer); peer != streams.end() && peer->second.open) {
      peer->second.open = false;
      // Not earlier than the last message sent this way, so the peer reads that data before it
      // hears of the close.
      const double at = std::max(Now() + Delay(), it->second.lastDelivery);
      LinkEvent closed{
          LinkEventType::Closed, it->second.peer, peer->second.remote, {}, DisconnectReason::ClosedByRemote, retryable};
      Post(*peer->second.owner, at, std::move(closed));
    }
    streams.erase(it);
  }
};

namespace {

class InMemoryInterface final : public NetworkInterface {
 public:
  explicit InMemoryInterface(std::shared_ptr<InMemoryNetwork::Wire> wire) : wire_(std::move(wire)) {
    node_.address = wire_->nextAddress++;
  }
  ~InMemoryInterface() override {
    std::vector<LinkId> mine;
    for (const auto& [id, end] : wire_->streams) {
      if (end.owner == &node_) mine.push_back(id);
    }
    for (const LinkId id : mine) wire_->CloseStream(id, false);
    if (node_.bound) wire_->bound.erase(Key(node_.local));
  }

  bool isReliable() const override { return stream(); }
  size_t maxPayload() const override { return wire_->options.maxPayload; }

  bool Bind(const Endpoint& local) override { return wire_->Bind(node_, local); }
  bool Listen() override {
    node_.listening = node_.bound;
    return node_.listening;
  }
  Endpoint localEndpoint() const override { return node_.local; }

  LinkId Open(const Endpoint& remote) override {
    if (!node_.bound && !wire_->Bind(node_, Endpoint::Any(0))) return kNoLink;
    const double at = wire_->Now() + wire_->Delay();
    if (!stream()) {
      const LinkId link = DatagramLink(remote);
      // A datagram link has no handshake: Opened is reported after the delay even when nobody is
      // bound at the remote endpoint, which shows only on the first Send.
      wire_->Post(node_, at, LinkEvent{LinkEventType::Opened, link, remote, {}});
      return link;
    }
    const LinkId mine = wire_->nextStream++;
    Node* server = wire_->Lookup(remote);
    if (server == nullptr || !server->listening) {
      wire_->Post(node_, at, LinkEvent{LinkEventType::Failed, mine, remote, {}, DisconnectReason::Default, true});
      return mine;
    }
    const LinkId theirs = wire_->nextStream++;
    // Both ends are registered before either event can be polled, so each side may send as soon as
    // it sees Opened. lastDelivery starts at the opening time, which keeps data from overtaking
    // Opened even if the delay is lowered meanwhile.
    wire_->streams[mine] = StreamEnd{&node_, theirs, remote, at, true};
    wire_->streams[theirs] = StreamEnd{server, mine, node_.local, at, true};
    wire_->Post(node_, at, LinkEvent{LinkEventType::Opened, mine, remote, {}});
    wire_->Post(*server, at, LinkEvent{LinkEventType::Opened, theirs, node_.local, {}});
    return mine;
  }

  void Close(LinkId link) override {
    if (stream()) wire_->CloseStream(link, false);
  }

  bool Send(LinkId link, std::span<const uint8_t> data) override {
    if (data.size() > maxPayload() || !node_.bound) {
      ++node_.counters.sendFailures;
      return false;
    }
    return stream() ? SendStream(link, data) : SendDatagram(link, data);
  }

  void Poll(std::vector<LinkEvent>& events) override {
    const double now = wire_->Now();
    while (!node_.inbox.empty() && node_.inbox.top().at <= now) {
      // The queue only hands out const references; the event is moved out before it is popped.
      events.push_back(std::move(const_cast<Delivery&>(node_.inbox.top()).event));
      node_.inbox.pop();
    }
  }

  InterfaceCounters counters() const override { return node_.counters; }

 private:
  bool stream() const { return wire_->options.mode == InMemoryNetwork::Mode::Stream; }

  bool SendDatagram(LinkId link, std::span<const uint8_t> data) {
    if (!IsDatagramLink(link)) {
      ++node_.counters.sendFailures;
      return false;
    }
    const Endpoint to = DatagramEndpoint(link);
    if (wire_->tap) wire_->tap(node_.local, to, data);
    InMemoryWire& wire = *wire_;
    const InMemoryConditions& c = wire.conditions;
    const double now = wire.Now();
    Node* receiver = wire.Lookup(to);
    // The sender learns of the missing receiver one delay later. The send itself still returns
    // true, as it does for a datagram lost below.
    if (receiver == nullptr) {
      wire.Post(node_, now + wire.Delay(),
                LinkEvent{LinkEventType::Failed, link, to, {}, DisconnectReason::Default, true});
      return true;
    }
    if (wire.Chance(c.lossRate)) return true;
    const int copies = wire.Chance(c.duplicateRate) ? 2 : 1;
    // Each copy draws its own jitter and reordering, so the two may arrive in either order. With
    // delayMS 50, jitterMS 10 and a draw of 0.5 a copy is due 55 ms from now, plus reorderDelayMS
    // when it is held back.
    for (int i = 0; i < copies; ++i) {
      double delayMS = c.delayMS + c.jitterMS * wire.Unit();
      if (wire.Chance(c.reorderRate)) delayMS += c.reorderDelayMS;
      wire.Post(*receiver, now + delayMS / 1000.0,
                LinkEvent{LinkEventType::Received, DatagramLink(node_.local), node_.local,
                          std::vector<uint8_t>(data.begin(), data.end())});
    }
    return true;
  }

  bool SendStream(LinkId link, std::span<const uint8_t> data) {
    const auto it = wire_->streams.find(link);
    if (it == wire_->streams.end() || !it->second.open || it->second.owner != &node_) {
      ++node_.counters.sendFailures;
      return false;
    }
    StreamEnd& end = it->second;
    StreamEnd& peer = wire_->streams.at(end.peer);
    if (wire_->tap) wire_->tap(node_.local, end.remote, data);
    // The later of the two times wins: if the delay drops from 100 to 10 ms, a message sent right
    // after still arrives no earlier than the one before it.
    end.lastDelivery = std::max(wire_->Now() + wire_->Delay(), end.lastDelivery);
    wire_->Post(
        *peer.owner, end.lastDelivery,
        LinkEvent{LinkEventType::Received, end.peer, peer.remote, std::vector<uint8_t>(data.begin(), data.end())});
    return true;
  }

  using InMemoryWire = InMemoryNetwork::Wire;
  std::shared_ptr<InMemoryWire> wire_;
  Node node_;
};

}  // namespace

InMemoryNetwork::InMemoryNetwork(const Clock* clock) : InMemoryNetwork(clock, Options{}) {}

InMemoryNetwork::InMemoryNetwork(const Clock* clock, Options options) : wire_(std::make_shared<Wire>()) {
  wire_->clock = clock != nullptr ? clock : &Engine::current().clock();
  wire_->options = options;
  wire_->random.seed(options.seed);
}

InMemoryNetwork::~InMemoryNetwork() = default;

std::unique_ptr<NetworkInterface> InMemoryNetwork::CreateInterface() {
  // The interface shares ownership of the wire, so the wire outlives the network object if need
  // be.
  return std::make_unique<InMemoryInterface>(wire_);
}

void InMemoryNetwork::SetConditions(const InMemoryConditions& conditions) { wire_->conditions = conditions; }

void InMemoryNetwork::SetTap(Tap tap) { wire_->tap = std::move(tap); }

// Bypasses the tap, the conditions and the delay. The event is due now, so the receiver's next
// Poll returns it; with nobody bound at `to` the data is dropped without a Failed event.
void InMemoryNetwork::Inject(const Endpoint& from, const Endpoint& to, std::vector<uint8_t> data) {
  if (Node* receiver = wire_->Lookup(to)) {
    wire_->Post(*receiver, wire_->Now(), LinkEvent{LinkEventType::Received, DatagramLink(from), from, std::move(data)});
  }
}

void InMemoryNetwork::BreakStreams() {
  // Works from a list of ids, because erasing would upset a walk over the map. When the second end
  // of a pair comes up, its entry is already gone and the lookup skips it, so each side is told
  // once.
  std::vector<LinkId> open;
  for (const auto& [id, end] : wire_->streams) {
    if (end.open) open.push_back(id);
  }
  for (const LinkId id : open) {
    const auto it = wire_->streams.find(id);
    if (it == wire_->streams.end()) continue;
    const LinkId peer = it->second.peer;
    // Both ends hear of it, each as a retryable break.
    LinkEvent closed{LinkEventType::Closed, id, it->second.remote, {}, DisconnectReason::ClosedByRemote, true};
    wire_->Post(*it->second.owner, wire_->Now(), std::move(closed));
    wire_->CloseStream(id, true);
    if (const auto other = wire_->streams.find(peer); other != wire_->streams.end()) wire_->streams.erase(other);
  }
}

}  // namespace engine::transport
