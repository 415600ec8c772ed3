/*
 * Runs many connections over one network interface and turns link events and packets into
 * connection events for the application. Update drives everything: it polls the link, routes each
 * event by link id to a connection, runs the timers and flushes queued packets. A client opens a
 * link and repeats its request until accepted; a server session stays hidden until a further
 * packet from the client confirms it, and then waits for Accept. Connections live in reusable
 * slots named by index and version. Sends borrow a buffer between BeginSend and EndSend, and
 * popped data stays readable until the next Update.
 */
#include "platform/transport/NetworkDriver.h"

#include <algorithm>
#include <deque>
#include <list>
#include <random>
#include <string_view>
#include <unordered_map>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/transport/BufferPool.h"
#include "platform/transport/Connection.h"
#include "platform/transport/PacketFormat.h"
#include "platform/transport/Pipeline.h"

namespace engine::transport {
namespace {

// A lost goodbye leaves the peer waiting for its time-out, so datagram links send it a few times; the
// copies after the first reach a closed session and are dropped there.
constexpr int kDisconnectCopies = 3;
// Heartbeats go out at least this many times per disconnect time-out, so that one lost heartbeat does
// not end an idle connection even when the heartbeat time-out equals the disconnect time-out.
constexpr int kHeartbeatsPerTimeout = 3;
// Pipeline ids are one byte on the wire.
constexpr size_t kMaxPipelines = 256;

constexpr int Status(StatusCode code) { return static_cast<int>(code); }

}  // namespace

struct NetworkDriver::Impl {
  struct Slot {
    uint32_t version = 0;
    std::unique_ptr<Connection> connection;
    std::list<uint32_t>::iterator unconfirmedEntry;  // into `unconfirmed` while the server awaits confirmation
  };
  // A send between BeginSend and EndSend. It owns the bytes the application writes into; moving an
  // entry keeps the vector's heap block, so the span handed out stays valid when pendingSends
  // grows or is rearranged.
  struct PendingSend {
    uint64_t handle = 0;
    NetworkConnection connection;
    uint8_t pipeline = 0;
    std::vector<uint8_t> storage;
  };

  std::unique_ptr<NetworkInterface> link;
  NetworkSettings settings;
  std::unique_ptr<Clock> ownClock;
  const Clock* clock = nullptr;
  size_t packetSize = 0;
  std::vector<PipelineLayout> pipelines;
  DriverCounters counters;
  uint64_t eventOrder = 0;
  ConnectionContext context;

  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
  // Routes link events and packets to a slot. A connection that ends is taken out at once, so late
  // traffic on its link finds nothing.
  std::unordered_map<LinkId, uint32_t> byLink;
  std::list<uint32_t> unconfirmed;  // slots of unconfirmed server sessions, oldest first
  std::deque<NetworkConnection> acceptQueue;
  bool listening = false;
  std::mt19937 random{std::random_device{}()};

  BufferPool buffers;
  std::vector<PendingSend> pendingSends;  // begun, not ended: rarely more than one
  uint64_t nextSendHandle = 1;
  std::vector<std::vector<uint8_t>> popped;  // data of popped events, valid until the next Update
  std::vector<LinkEvent> linkEvents;

  std::vector<PendingSend>::iterator FindSend(uint64_t handle) {
    return std::find_if(pendingSends.begin(), pendingSends.end(),
                        [&](const PendingSend& p) { return p.handle != 0 && p.handle == handle; });
  }
  PendingSend TakeSend(std::vector<PendingSend>::iterator it) {
    PendingSend pending = std::move(*it);
    *it = std::move(pendingSends.back());
    pendingSends.pop_back();
    return pending;
  }

  double Now() const { return clock->Now(); }

  uint32_t NewToken() {
    uint32_t token = 0;
    while (token == 0) token = static_cast<uint32_t>(random());  // 0 never names a session
    return token;
  }

  // Returns null for the none handle, an index out of range, a freed slot or an outdated version.
  // Public calls that take a connection handle look it up here, so a stale handle never reaches a
  // newer connection.
  Connection* Find(NetworkConnection handle) {
    if (handle.version == 0 || handle.index >= slots.size()) return nullptr;
    Slot& slot = slots[handle.index];
    return slot.connection && slot.version == handle.version ? slot.connection.get() : nullptr;
  }
  Connection& At(uint32_t index) { return *slots[index].connection; }
  NetworkConnection HandleOf(uint32_t index) const { return {index, slots[index].version}; }

  uint32_t Create(Connection::Role role, Endpoint remote, uint32_t token) {
    uint32_t index = 0;
    if (!freeSlots.empty()) {
      index = freeSlots.back();
      freeSlots.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.emplace_back();
    }
    Slot& slot = slots[index];
    // The version changes on every reuse: handle {3, 1} stops matching once slot 3 holds its
    // second connection as {3, 2}.
    ++slot.version;
    if (slot.version == 0) ++slot.version;  // 0 is the none handle
    slot.connection = std::make_unique<Connection>(context, role, remote, token);
    return index;
  }

  void Unlink(uint32_t index) {
    Connection& c = At(index);
    if (c.link != kNoLink) {
      if (auto it = byLink.find(c.link); it != byLink.end() && it->second == index) byLink.erase(it);
    }
    c.link = kNoLink;
    c.linkOpen = false;
  }

  static bool IsUnconfirmed(const Connection& c) { return c.role == Connection::Role::Server && !c.confirmed; }

  // Unlink and the list erase need the connection alive, so they come before reset(). The slot
  // keeps its version, and the next Create raises it.
  void Release(uint32_t index) {
    Unlink(index);
    if (IsUnconfirmed(At(index))) unconfirmed.erase(slots[index].unconfirmedEntry);
    slots[index].connection.reset();
    freeSlots.push_back(index);
  }

  // Setting `confirmed` makes IsUnconfirmed false, which keeps Release from erasing the same list
  // iterator a second time. Only now can Accept find the session, so a mere request never reaches
  // the application.
  void Confirm(uint32_t index) {
    unconfirmed.erase(slots[index].unconfirmedEntry);
    At(index).confirmed = true;
    acceptQueue.push_back(HandleOf(index));
  }

  void SayGoodbye(Connection& c, DisconnectReason reason) {
    if (!c.linkOpen) return;
    const int copies = link->isReliable() ? 1 : kDisconnectCopies;
    for (int i = 0; i < copies; ++i) c.QueueControl(PacketKind::Disconnect, static_cast<uint8_t>(reason));
    // Flushes at once, because callers close the link or destroy the connection right after.
    c.Flush(Now());
  }

  // Ends a connection on this side: an event for the application, or nothing when it never saw it.
  // `detail` follows the reason byte in the event (why a certificate was refused).
  void End(uint32_t index, DisconnectReason reason, bool tellPeer, bool closeLink, std::string_view detail = {}) {
    Connection& c = At(index);
    if (tellPeer) SayGoodbye(c, reason);
    if (closeLink && c.link != kNoLink) link->Close(c.link);
    Unlink(index);
    c.DropQueued();
    c.state = ConnectionState::Disconnected;
    if (c.role == Connection::Role::Server && !c.accepted) {
      Release(index);
      return;
    }
    std::vector<uint8_t> payload{static_cast<uint8_t>(reason)};
    payload.insert(payload.end(), detail.begin(), detail.end());
    // The slot stays taken, in state Disconnected, until the application pops this event or calls
    // Disconnect.
    c.PushEvent(NetworkEvent::Disconnect, 0, std::move(payload));
  }

  void StartAttempt(uint32_t index, double now) {
    Connection& c = At(index);
    ++c.attempts;
    c.attemptStarted = now;
    // With the link open the request is repeated here; otherwise the Opened event queues the first
    // one.
    if (c.linkOpen) {
      c.QueueControl(PacketKind::ConnectRequest);
    } else if (c.link == kNoLink) {
      // A link that is still opening gets the whole attempt; a failed one is opened anew.
      c.link = link->Open(c.remote);
      if (c.link != kNoLink) byLink[c.link] = index;
    }
  }

  // Keeps slot, version and handle while the session restarts under a new token, so the
  // application notices nothing if it succeeds. With reconnectionTimeoutMS 2000 at time 10.0 the
  // deadline is 12.0. A reestablishDeadline of zero or more marks this state; a negative one means
  // an ordinary first connect.
  void Reestablish(uint32_t index, double now) {
    Connection& c = At(index);
    Unlink(index);
    c.ResetSession(NewToken());
    c.state = ConnectionState::Connecting;
    c.reestablishDeadline = now + settings.reconnectionTimeoutMS / 1000.0;
    c.attempts = 0;
    StartAttempt(index, now);
  }

  void OnLinkEvent(LinkEvent& event, double now) {
    if (event.type == LinkEventType::Received) {
      OnDatagram(event, now);
      return;
    }
    const auto it = byLink.find(event.link);
    if (it == byLink.end()) return;  // a server link before its first request, or one we gave up
    const uint32_t index = it->second;
    Connection& c = At(index);
    const bool client = c.role == Connection::Role::Client;
    switch (event.type) {
      case LinkEventType::Opened:
        if (client && !c.linkOpen) {
          c.linkOpen = true;
          if (c.state == ConnectionState::Connecting) c.QueueControl(PacketKind::ConnectRequest);
        }
        return;
      case LinkEventType::Failed:
        // Only an opening link can fail; anything else claiming so (a stray ICMP error) is ignored.
        if (!client || c.state != ConnectionState::Connecting) return;
        // Without a link the next attempt, due once connectTimeoutMS has passed, opens a new one.
        Unlink(index);
        if (!event.retryable) End(index, event.reason, false, false, event.detail);
        return;
      case LinkEventType::Closed: {
        const auto reason = event.reason == DisconnectReason::Default ? DisconnectReason::ClosedByRemote : event.reason;
        if (client && c.state == ConnectionState::Connecting) {
          Unlink(index);
          if (!event.retryable) End(index, reason, false, false);
        } else if (client && event.retryable && link->isReliable() && settings.reconnectionTimeoutMS > 0) {
          // Reached only by a client whose established stream broke in a retryable way. Servers,
          // datagram links and a reconnection time-out of zero take the branch below.
          Reestablish(index, now);
        } else {
          Unlink(index);
          End(index, reason, false, false);
        }
        return;
      }
      case LinkEventType::Received: return;
    }
  }

  void Drop() { ++counters.packetsDropped; }

  void OnConnectRequest(const LinkEvent& event, const Packet& packet, double now) {
    if (!listening || packet.protocolId != kProtocolId || packet.token == 0) return Drop();
    std::array<uint32_t, Connection::kRetiredTokens> retired{};
    if (const auto it = byLink.find(event.link); it != byLink.end()) {
      const uint32_t oldIndex = it->second;
      Connection& old = At(oldIndex);
      if (old.role != Connection::Role::Server) return Drop();
      if (old.token == packet.token) {
        // The accept was lost: answer again, one accept per request.
        if (!old.replay.IsNew(packet.number)) return Drop();
        // Recording the number makes a duplicated copy of this request fail the check above, while
        // a repeated request with a new number gets an accept of its own.
        old.replay.Record(packet.number);
        old.lastReceive = now;
        old.QueueControl(PacketKind::ConnectAccept);
        return;
      }
      // A delayed request from a session already replaced must not push out the current one.
      if (old.IsRetired(packet.token)) return Drop();
      // The peer started over (a phone that lost its network): the new session replaces the old one now.
      retired[0] = old.token;
      // Newest first: the old session's own token takes place 0 and its list moves down one place,
      // losing the last entry.
      std::copy(old.retiredTokens.begin(), old.retiredTokens.end() - 1, retired.begin() + 1);
      End(oldIndex, DisconnectReason::ClosedByRemote, false, false);
    }
    // Nothing is sent to the session forgotten: its address may be as forged as the flood's.
    if (unconfirmed.size() >= static_cast<size_t>(std::max(1, settings.maxUnconfirmedSessions))) {
      // The limit is at least 1, so front() is never taken from an empty list.
      End(unconfirmed.front(), DisconnectReason::Timeout, false, true);
    }
    const uint32_t index = Create(Connection::Role::Server, event.remote, packet.token);
    slots[index].unconfirmedEntry = unconfirmed.insert(unconfirmed.end(), index);
    Connection& c = At(index);
    c.link = event.link;
    c.linkOpen = true;
    c.state = ConnectionState::Connected;
    c.lastReceive = now;
    c.lastSend = now;
    c.retiredTokens = retired;
    c.replay.Record(packet.number);
    c.QueueControl(PacketKind::ConnectAccept);
    byLink[event.link] = index;
  }

  // The checks narrow down from size and decoding to link, token and packet number. A number is
  // recorded only once its packet is taken up, so a packet dropped while connecting does not use
  // up its number.
  void OnDatagram(const LinkEvent& event, double now) {
    ++counters.packetsReceived;
    if (event.data.size() > packetSize) return Drop();
    const auto packet = DecodePacket(event.data);
    if (!packet) return Drop();
    if (packet->kind == PacketKind::ConnectRequest) return OnConnectRequest(event, *packet, now);
    const auto it = byLink.find(event.link);
    if (it == byLink.end()) return Drop();
    const uint32_t index = it->second;
    Connection& c = At(index);
    if (packet->token != c.token || !c.replay.IsNew(packet->number)) return Drop();
    if (c.state == ConnectionState::Connecting) {
      if (packet->kind == PacketKind::ConnectAccept && packet->protocolId == kProtocolId) {
        c.replay.Record(packet->number);
        c.state = ConnectionState::Connected;
        c.lastReceive = now;
        c.lastSend = now;
        // A re-opened stream link continues the connection the application already knows.
        if (c.reestablishDeadline < 0) c.PushEvent(NetworkEvent::Connect, 0, {});
        // Cleared only after the line above has used it to tell a first connect from a
        // re-established one.
        c.reestablishDeadline = -1;
        // Proves to the server that the request came from here; any later packet would do as well.
        c.QueueControl(PacketKind::Heartbeat);
        c.awaitingConfirmation = true;
        c.confirmationSent = now;
      } else if (packet->kind == PacketKind::Disconnect) {
        End(index, DisconnectReason::ClosedByRemote, false, true);
      } else {
        Drop();
      }
      return;
    }
    c.replay.Record(packet->number);
    c.lastReceive = now;
    // Any packet other than a request confirms the session if its token matches and its number is
    // new. Even a Disconnect does: End then releases the session, and Accept later skips the
    // handle left in its queue.
    if (IsUnconfirmed(c)) {
      Confirm(index);
      c.QueueControl(PacketKind::Heartbeat);  // tells the client its confirmation arrived
    }
    // A repeated accept may have been sent before the confirmation arrived, so it proves nothing
    // and leaves the flag set. Any other packet from the server clears it.
    if (packet->kind != PacketKind::ConnectAccept) c.awaitingConfirmation = false;
    switch (packet->kind) {
      case PacketKind::Disconnect: End(index, DisconnectReason::ClosedByRemote, false, true); return;
      case PacketKind::Data:
      case PacketKind::Ack:
      case PacketKind::Batch:
        if (auto end = c.OnPacket(*packet, now)) End(index, end->reason, end->tellPeer, true);
        return;
      case PacketKind::ConnectRequest:
      case PacketKind::ConnectAccept:  // a copy of the accept we already have
      case PacketKind::Heartbeat: return;
    }
  }

  void RunTimers(uint32_t index, double now) {
    Connection& c = At(index);
    if (c.state == ConnectionState::Connected) {
      // End may destroy the connection, so `c` must not be used after it; each call therefore
      // returns at once.
      if (auto end = c.DeliverWaiting()) return End(index, end->reason, end->tellPeer, true);
      if (auto end = c.Tick(now)) return End(index, end->reason, end->tellPeer, true);
      return;
    }
    if (c.state != ConnectionState::Connecting) return;
    if (c.reestablishDeadline >= 0 && now >= c.reestablishDeadline) {
      return End(index, DisconnectReason::Timeout, false, true);
    }
    // With connectTimeoutMS 1000 and maxConnectAttempts 3, attempts start at about 0, 1 and 2
    // seconds and the connection ends at 3. Re-establishing ignores the count and goes on until
    // its own deadline.
    if (now - c.attemptStarted < settings.connectTimeoutMS / 1000.0) return;
    if (c.reestablishDeadline < 0 && c.attempts >= settings.maxConnectAttempts) {
      return End(index, DisconnectReason::MaxConnectionAttempts, false, true);
    }
    StartAttempt(index, now);
  }
};

NetworkDriver::NetworkDriver(std::unique_ptr<NetworkInterface> networkInterface, NetworkSettings settings,
                             const Clock* clock)
    : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.link = std::move(networkInterface);
  d.settings = std::move(settings);
  if (clock != nullptr) {
    d.clock = clock;
  } else if (Engine::exists()) {
    d.clock = &Engine::current().clock();
  } else {
    // Tools without an engine still get working timers.
    d.ownClock = std::make_unique<RealClock>();
    d.clock = d.ownClock.get();
  }
  // The smaller of the setting and what the link carries: 1400 against 1472 gives 1400. A negative
  // setting counts as 0 instead of turning into a huge size_t.
  d.packetSize = std::min(static_cast<size_t>(std::max(0, d.settings.maxMessageSize)), d.link->maxPayload());
  d.pipelines.push_back(PipelineLayout::For({}, d.link->isReliable(), d.packetSize, d.settings));
  const int timeout = std::max(1, d.settings.disconnectTimeoutMS);
  // With a disconnect time-out of 30000 ms a heartbeat setting of 500 stays 500, while 30000 or 0
  // becomes 10000.
  const int heartbeat = d.settings.heartbeatTimeoutMS > 0
                            ? std::min(d.settings.heartbeatTimeoutMS, timeout / kHeartbeatsPerTimeout)
                            : timeout / kHeartbeatsPerTimeout;
  // The context holds addresses of Impl members and is handed to each new Connection, so it must
  // be complete before the first Create. It points to the pipeline vector itself, so pipelines
  // added later are visible through it.
  d.context = ConnectionContext{
      &d.settings, &d.pipelines, d.link.get(),       &d.counters,      &d.eventOrder,
      &d.buffers,  d.packetSize, heartbeat / 1000.0, timeout / 1000.0, d.settings.connectTimeoutMS / 1000.0};
  d.context.unconfirmedTimeout = d.context.connectTimeout * std::max(1, d.settings.maxConnectAttempts);
}

NetworkDriver::~NetworkDriver() {
  // Peers learn at once that we are gone instead of waiting for their time-out.
  for (uint32_t index = 0; index < impl_->slots.size(); ++index) {
    Connection* c = impl_->slots[index].connection.get();
    if (c == nullptr || c->state != ConnectionState::Connected) continue;
    // Unconfirmed server sessions get no goodbye, because their address has not been proven.
    if (c->role == Connection::Role::Client || c->confirmed) impl_->SayGoodbye(*c, DisconnectReason::Default);
  }
}

const NetworkSettings& NetworkDriver::settings() const { return impl_->settings; }
NetworkInterface& NetworkDriver::networkInterface() { return *impl_->link; }

// The id is the index in the list, where the constructor has already put the plain pipeline at 0,
// so the first call returns 1 and the last possible id is 255. The order of the stages passed in
// does not matter, as they only set flags.
NetworkPipeline NetworkDriver::CreatePipeline(std::initializer_list<PipelineStage> stages) {
  Impl& d = *impl_;
  if (d.pipelines.size() >= kMaxPipelines) return NetworkPipeline::Null();
  PipelineStages chosen;
  for (const PipelineStage stage : stages) {
    if (stage == PipelineStage::Fragmentation) chosen.fragmentation = true;
    if (stage == PipelineStage::ReliableSequenced) chosen.reliableSequenced = true;
  }
  d.pipelines.push_back(PipelineLayout::For(chosen, d.link->isReliable(), d.packetSize, d.settings));
  return NetworkPipeline{static_cast<uint8_t>(d.pipelines.size() - 1)};
}

int NetworkDriver::Bind(const Endpoint& local) {
  return impl_->link->Bind(local) ? Status(StatusCode::Success) : Status(StatusCode::NetworkSocketError);
}

int NetworkDriver::Listen() {
  if (!impl_->link->Listen()) return Status(StatusCode::NetworkSocketError);
  impl_->listening = true;
  return Status(StatusCode::Success);
}

Endpoint NetworkDriver::localEndpoint() const { return impl_->link->localEndpoint(); }

NetworkConnection NetworkDriver::Accept() {
  Impl& d = *impl_;
  while (!d.acceptQueue.empty()) {
    const NetworkConnection handle = d.acceptQueue.front();
    d.acceptQueue.pop_front();
    // A session that ended while queued no longer resolves and is skipped. Setting `accepted`
    // opens its events to PopEvent and makes End report its end with an event.
    if (Connection* c = d.Find(handle)) {
      c->accepted = true;
      return handle;
    }
  }
  return {};
}

NetworkConnection NetworkDriver::Connect(const Endpoint& remote) {
  Impl& d = *impl_;
  const uint32_t index = d.Create(Connection::Role::Client, remote, d.NewToken());
  // A zero address or port still yields a valid handle. The failure arrives as a Disconnect event,
  // like that of any other failed connect.
  if (remote.address == 0 || remote.port == 0) {
    d.End(index, DisconnectReason::HostNotFound, false, false);
  } else {
    d.StartAttempt(index, d.Now());
  }
  return d.HandleOf(index);
}

// Frees the slot at once, so unread events are discarded and no Disconnect event follows. The
// goodbye has to go out before the link is closed.
int NetworkDriver::Disconnect(NetworkConnection connection) {
  Impl& d = *impl_;
  Connection* c = d.Find(connection);
  if (c == nullptr) return Status(StatusCode::NetworkIdMismatch);
  if (c->state == ConnectionState::Connected || c->state == ConnectionState::Connecting) {
    d.SayGoodbye(*c, DisconnectReason::Default);
  }
  if (c->link != kNoLink) d.link->Close(c->link);
  d.Release(connection.index);
  return Status(StatusCode::Success);
}

ConnectionState NetworkDriver::GetConnectionState(NetworkConnection connection) const {
  const Connection* c = impl_->Find(connection);
  return c == nullptr ? ConnectionState::Disconnected : c->state;
}

Endpoint NetworkDriver::RemoteEndpoint(NetworkConnection connection) const {
  const Connection* c = impl_->Find(connection);
  return c == nullptr ? Endpoint{} : c->remote;
}

int NetworkDriver::BeginSend(NetworkPipeline pipeline, NetworkConnection connection, SendBuffer& buffer,
                             size_t requiredPayloadSize) {
  Impl& d = *impl_;
  // Cleared first, so that a failed call leaves no earlier handle in the buffer.
  buffer = SendBuffer{};
  Connection* c = d.Find(connection);
  if (c == nullptr) return Status(StatusCode::NetworkIdMismatch);
  if (const int status = c->CheckSend(pipeline.id, requiredPayloadSize); status != 0) return status;
  auto& pending = d.pendingSends.emplace_back();
  pending.handle = d.nextSendHandle++;
  pending.connection = connection;
  pending.pipeline = pipeline.id;
  pending.storage = d.buffers.Take();
  // The full capacity is offered, not just requiredPayloadSize, so the application may write more
  // than it announced.
  pending.storage.resize(c->Capacity(pipeline.id));
  buffer.data = pending.storage;
  buffer.handle = pending.handle;
  return Status(StatusCode::Success);
}

int NetworkDriver::EndSend(SendBuffer& buffer) {
  Impl& d = *impl_;
  const SendBuffer used = buffer;
  buffer = SendBuffer{};
  const auto it = d.FindSend(used.handle);
  if (it == d.pendingSends.end()) return Status(StatusCode::NetworkSendHandleInvalid);
  // Taken out before sending, so a second EndSend with a copy of the buffer finds no entry and
  // gets NetworkSendHandleInvalid. The connection may have ended since BeginSend, hence the new
  // lookup.
  Impl::PendingSend pending = d.TakeSend(it);
  Connection* c = d.Find(pending.connection);
  int result = Status(StatusCode::NetworkPacketOverflow);
  if (used.length <= pending.storage.size()) {
    result = c == nullptr ? Status(StatusCode::NetworkIdMismatch)
                          : c->Send(pending.pipeline, std::span<const uint8_t>(pending.storage.data(), used.length));
  }
  d.buffers.Give(std::move(pending.storage));
  return result;
}

void NetworkDriver::AbortSend(SendBuffer& buffer) {
  Impl& d = *impl_;
  if (const auto it = d.FindSend(buffer.handle); it != d.pendingSends.end()) {
    d.buffers.Give(std::move(d.TakeSend(it).storage));
  }
  buffer = SendBuffer{};
}

NetworkEvent NetworkDriver::PopEventForConnection(NetworkConnection connection, std::span<const uint8_t>& data,
                                                  NetworkPipeline* pipeline) {
  Impl& d = *impl_;
  data = {};
  Connection* c = d.Find(connection);
  if (c == nullptr || c->events.empty()) return NetworkEvent::Empty;
  ConnectionEvent event = std::move(c->events.front());
  c->events.pop_front();
  if (pipeline != nullptr) *pipeline = NetworkPipeline{event.pipeline};
  // The span has to outlive this call and the connection. Growing `popped` moves the inner vectors
  // but not their heap blocks, so spans handed out earlier stay valid until Update recycles them.
  d.popped.push_back(std::move(event.data));
  data = d.popped.back();
  // The connection is over once the application has heard so: its slot may serve a new one.
  if (event.type == NetworkEvent::Disconnect) d.Release(connection.index);
  return event.type;
}

NetworkEvent NetworkDriver::PopEvent(NetworkConnection& connection, std::span<const uint8_t>& data,
                                     NetworkPipeline* pipeline) {
  Impl& d = *impl_;
  connection = {};
  data = {};
  const Connection* oldest = nullptr;
  for (uint32_t index = 0; index < d.slots.size(); ++index) {
    const Connection* c = d.slots[index].connection.get();
    if (c == nullptr || c->events.empty()) continue;
    if (c->role == Connection::Role::Server && !c->accepted) continue;  // not handed out yet
    // Compares only the front event of each connection: with order 7 waiting on one and 4 on
    // another, 4 is delivered first.
    if (oldest == nullptr || c->events.front().order < oldest->events.front().order) {
      oldest = c;
      connection = d.HandleOf(index);
    }
  }
  if (oldest == nullptr) return NetworkEvent::Empty;
  return PopEventForConnection(connection, data, pipeline);
}

// Recycling popped data comes first and ends the life of spans given out since the last Update.
// Link events are handled before timers, so a packet that has just arrived counts before time-outs
// are judged, and the final flush sends what both have queued.
void NetworkDriver::Update() {
  Impl& d = *impl_;
  const double now = d.Now();
  for (auto& data : d.popped) d.buffers.Give(std::move(data));
  d.popped.clear();
  d.linkEvents.clear();
  d.link->Poll(d.linkEvents);
  for (LinkEvent& event : d.linkEvents) d.OnLinkEvent(event, now);
  for (uint32_t index = 0; index < d.slots.size(); ++index) {
    if (d.slots[index].connection) d.RunTimers(index, now);
  }
  FlushSend();
}

void NetworkDriver::FlushSend() {
  Impl& d = *impl_;
  const double now = d.Now();
  for (auto& slot : d.slots) {
    if (slot.connection) slot.connection->Flush(now);
  }
}

DriverCounters NetworkDriver::counters() const { return impl_->counters; }

// Includes unconfirmed server sessions and ended connections whose Disconnect event is still
// unread, since both occupy a slot.
size_t NetworkDriver::sessionCount() const { return impl_->slots.size() - impl_->freeSlots.size(); }

}  // namespace engine::transport
