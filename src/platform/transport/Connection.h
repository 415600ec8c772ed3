#pragma once
// One connection of a driver: its session token, timers, pipelines, the packets waiting to go out and
// the events waiting for the application. The driver runs the set-up (attempts, accept, replacing a
// session) and the link; the connection does everything that happens on an established session.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "platform/transport/BufferPool.h"
#include "platform/transport/DisconnectReason.h"
#include "platform/transport/FragmentationStage.h"
#include "platform/transport/NetworkDriver.h"
#include "platform/transport/NetworkInterface.h"
#include "platform/transport/PacketFormat.h"
#include "platform/transport/Pipeline.h"
#include "platform/transport/ReliableSequencedStage.h"
#include "platform/transport/ReplayWindow.h"

namespace engine::transport {

struct ConnectionEvent {
  NetworkEvent type = NetworkEvent::Empty;
  uint8_t pipeline = 0;
  std::vector<uint8_t> data;
  uint64_t order = 0;  // across the driver, so events of all connections pop oldest first
};

// What the connections of one driver share.
struct ConnectionContext {
  const NetworkSettings* settings = nullptr;
  const std::vector<PipelineLayout>* pipelines = nullptr;  // by id; 0 is the unpipelined channel
  NetworkInterface* networkInterface = nullptr;
  DriverCounters* counters = nullptr;
  uint64_t* eventOrder = nullptr;
  BufferPool* buffers = nullptr;  // message buffers, shared with the driver
  size_t packetSize = 0;          // largest packet the link takes
  double heartbeatInterval = 0;   // seconds
  double disconnectTimeout = 0;   // seconds
  double connectTimeout = 0;      // seconds; also the pace of repeated confirmations
  // Seconds a server session waits for its confirmation after the last request: as long as a client
  // keeps trying (connectTimeout × maxConnectAttempts), since it confirms or asks again within that.
  double unconfirmedTimeout = 0;
};

// Why an established session has to end, if it has to.
struct SessionEnd {
  DisconnectReason reason = DisconnectReason::Default;
  bool tellPeer = false;
};

class Connection {
 public:
  enum class Role : uint8_t { Client, Server };

  // Tokens the server remembers per peer after replacing sessions, so a late request of an older
  // session cannot bring it back; a few cover any realistic burst of reconnects.
  static constexpr size_t kRetiredTokens = 4;

  Connection(const ConnectionContext& context, Role role, Endpoint remote, uint32_t token);

  // --- set-up state, run by the driver
  Role role;
  ConnectionState state = ConnectionState::Connecting;
  Endpoint remote;
  uint32_t token;
  LinkId link = kNoLink;
  bool linkOpen = false;
  int attempts = 0;
  double attemptStarted = 0;
  double reestablishDeadline = -1;  // >= 0 while a broken stream link is being re-opened
  bool accepted = false;            // server: handed out by Accept
  // Server: the client sent something after our accept, so the request did come from its endpoint.
  // Until then the session answers requests and nothing else, and is not offered to Accept.
  bool confirmed = false;
  // Client: the server has not shown yet that our confirmation arrived; it is repeated until it does.
  bool awaitingConfirmation = false;
  double confirmationSent = 0;
  double lastReceive = 0;
  double lastSend = 0;
  std::array<uint32_t, kRetiredTokens> retiredTokens{};
  ReplayWindow replay;
  std::deque<ConnectionEvent> events;

  bool IsRetired(uint32_t candidate) const;

  // --- packets
  void QueueControl(PacketKind kind, uint8_t reason = 0);
  // Status of a send that would need `required` bytes on `pipeline`.
  int CheckSend(uint8_t pipeline, size_t required);
  size_t Capacity(uint8_t pipeline) const;
  // Queues one message; its length or a negative status.
  int Send(uint8_t pipeline, std::span<const uint8_t> message);
  // A Data or Ack packet of this session (token and number already checked).
  std::optional<SessionEnd> OnPacket(const Packet& packet, double now);
  // Resends, heartbeats, time-out.
  std::optional<SessionEnd> Tick(double now);
  // Moves reliable messages that waited for room in the event queue.
  std::optional<SessionEnd> DeliverWaiting();
  // Hands every queued packet (and any ack owed) to the link. Data and Ack packets are packed into as
  // few Batch datagrams as fit the packet size; a lone one goes as itself.
  void Flush(double now);
  // A fresh session on the same connection (a re-opened stream link).
  void ResetSession(uint32_t newToken);
  void DropQueued();

  void PushEvent(NetworkEvent type, uint8_t pipeline, std::vector<uint8_t> data);

 private:
  struct Outgoing {
    PacketKind kind = PacketKind::Data;
    uint8_t pipeline = 0;
    uint8_t reason = 0;
    bool reliable = false;  // the body waits in the pipeline's reliable stage under `sequence`
    uint16_t sequence = 0;
    std::vector<uint8_t> body;
  };
  struct PipelineState {
    std::optional<ReliableSequencedStage> reliable;
    std::optional<FragmentationStage> fragmentation;
    bool ackInFlush = false;  // the flush under way carries this pipeline's ack state
  };

  const PipelineLayout* Layout(uint8_t pipeline) const;
  PipelineState& State(uint8_t pipeline);
  // A Data or Ack packet, alone or from a batch, that no stage header check would drop.
  bool Accepts(const Packet& packet) const;
  std::optional<SessionEnd> OnEntry(const Packet& packet, double now);
  std::optional<SessionEnd> OnData(uint8_t pipeline, std::span<const uint8_t> body, double now);
  std::optional<SessionEnd> Deliver(uint8_t pipeline, std::span<const uint8_t> stageBody);
  std::optional<SessionEnd> DrainReliable(uint8_t pipeline);
  bool QueueHasRoom() const;
  // Bytes of a Data or Ack packet after the common header.
  size_t FieldsSize(const Outgoing& packet) const;
  void EncodeFields(const Outgoing& packet, std::vector<uint8_t>& out, double now);
  void EncodeControl(const Outgoing& packet, std::vector<uint8_t>& out);
  void AddToBatch(const Outgoing& packet, double now);
  void SendBatch(double now);
  void Transmit(const std::vector<uint8_t>& bytes, double now);
  std::optional<SessionEnd> Broken(const char* what) const;

  ConnectionContext context_;
  uint32_t nextNumber_ = 0;
  std::vector<PipelineState> pipelines_;
  std::vector<Outgoing> outgoing_;
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> batch_;  // the Batch datagram being filled
  size_t batchEntries_ = 0;
  std::vector<Packet> entries_;    // of the batch being received
  std::vector<uint16_t> resends_;  // due in this tick
  std::vector<uint8_t> received_;  // a reliable body on its way to delivery
};

}  // namespace engine::transport
