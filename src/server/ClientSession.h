#pragma once
// One connected client, from its first hello to the end of its connection.
//
//   hello            -> refuse (stage 9 version, 10 full) or accept: player id, avatar slot, handshake
//   handshake        -> stages 0-5 in batches on the handshake pipeline, back to back as the reliable
//                       window allows; a restart request starts them over
//   first state pkt  -> playing: one state packet per server frame on the unpipelined channel
//   kick, shutdown   -> stage 12 or 11, then the connection ends after a short grace
//
// Packets that do not parse, or come at the wrong time, are counted by reason and dropped. What a
// session holds is bounded: the handshake of the world it joined, a capped event backlog and the fixed
// delta-compression state.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/transport/Endpoint.h"
#include "platform/transport/NetworkDriver.h"
#include "replication/HandshakeStage.h"
#include "server/ClientEncodingState.h"
#include "server/ClientStatePacket.h"
#include "server/HelloPacket.h"
#include "server/ServerOptions.h"
#include "server/StatePacketEncoder.h"

namespace devserver {

class PlayerIds;
class ServerWorld;

// Where a session's packets go.
struct SessionLink {
  engine::transport::NetworkDriver* driver = nullptr;
  engine::transport::NetworkConnection connection;
  engine::transport::NetworkPipeline handshake;
  engine::transport::NetworkPipeline reliable;
  ListenerKind kind = ListenerKind::Udp;
  engine::transport::Endpoint remote;
};

// What sessions share, owned by GameServer.
struct SessionServices {
  ServerWorld& world;
  PlayerIds& playerIds;
  const ServerOptions& options;
  RejectionCounters& totalRejections;
  // The world box of the world-size event, for the lossy camera position.
  ClientStateFormat format;
  // Clients past their hello and not refused, this one excluded.
  int acceptedClients = 0;
  // Lines for the server's console (joins, leaves, chat).
  std::vector<std::string>* output = nullptr;
};

// Packets dropped for arriving at the wrong time rather than for their content.
enum class SessionDrop : uint8_t {
  StateBeforeHandshake,  // a state packet while the handshake is still being sent
  HelloWhilePlaying,     // a plain hello after the handshake completed
  WrongPipeline,         // clients send only on the unpipelined channel
  LatePacket,            // a state packet older than one already applied (its events still count)
  BacklogFull,           // an event record dropped because the client's backlog was full
  Count,
};
const char* ToString(SessionDrop reason);

enum class SessionPhase : uint8_t { AwaitingHello, Handshaking, Playing, Closing, Closed };
const char* ToString(SessionPhase phase);

class ClientSession {
 public:
  // A refused, kicked or shut-down client gets this long to receive its terminal stage before the
  // connection ends; a few reliable resends fit in it.
  static constexpr double CloseGraceSeconds = 0.5;
  // Everything was handed to the transport this long ago and the client still says hello: a message is
  // lost for good (the reliable stage would have repaired loss long before), so it is told to restart.
  static constexpr double HandshakeStallSeconds = 5.0;
  // A connection that has not said hello by then is closed: the client says hello every 0.5 s from the
  // moment it is connected, and a silent connection would hold its place for ever.
  static constexpr double HelloTimeoutSeconds = 10.0;
  // Event records waiting for room in this client's state packets; a client this far behind loses the
  // oldest rather than growing without bound.
  static constexpr size_t MaxPendingEvents = 512;
  // The client's tuning defaults, used until its settings block arrives.
  static constexpr uint8_t DefaultBitpackFlags = 0x69;
  static constexpr uint8_t DefaultEncodingFlags = 0x3B;

  ClientSession(SessionLink link, int16_t clientId);

  // One message from the client.
  void OnMessage(std::span<const uint8_t> data, engine::transport::NetworkPipeline pipeline, SessionServices& services,
                 double now);
  // Sends the handshake messages the transport has room for; ends a closing connection when due.
  void Pump(double now);
  // This frame's state packet (playing clients only); `frameEvents` are the world's records and
  // `replaced` the ids that jumped, both for everyone.
  void SendState(StatePacketEncoder& encoder, SessionServices& services,
                 std::span<const std::vector<uint8_t>> frameEvents, std::span<const int16_t> replaced);
  // The latest stick and buttons move the avatar once per server frame.
  void ApplyInput(ServerWorld& world, float dt) const;
  // A record for this client alone, sent with its next state packet.
  void QueueEvent(std::vector<uint8_t> record);
  // Sends a terminal stage (7-12) and closes after CloseGraceSeconds.
  void Refuse(HandshakeStage stage, double now);
  // The connection ended (either side); frees the player's slot and id. Safe to call twice.
  void End(SessionServices& services);
  // Ends the connection now, without a terminal stage.
  void Close();

  SessionPhase phase() const { return phase_; }
  bool accepted() const { return phase_ == SessionPhase::Handshaking || phase_ == SessionPhase::Playing; }
  int16_t clientId() const { return clientId_; }
  uint64_t playerId() const { return playerId_; }
  const SessionLink& link() const { return link_; }
  const RejectionCounters& rejections() const { return rejections_; }
  uint64_t drops(SessionDrop reason) const { return drops_[static_cast<size_t>(reason)]; }
  // "reason=n ..." of every rejection and drop; empty when none.
  std::string DropSummary() const;
  int handshakeRestarts() const { return handshakeRestarts_; }
  uint64_t statePacketsSent() const { return statePacketsSent_; }

 private:
  void OnHello(std::span<const uint8_t> data, SessionServices& services, double now);
  void OnState(std::span<const uint8_t> data, SessionServices& services);
  void Accept(const HelloPacket& hello, SessionServices& services, double now);
  void Restart(SessionServices& services, double now);
  void BuildHandshake(SessionServices& services, double now);
  void ApplySettings(const ClientSettingsBlock& settings);
  void Drop(SessionDrop reason) { ++drops_[static_cast<size_t>(reason)]; }
  void Reject(PacketRejection reason, SessionServices& services);
  bool SendMessage(engine::transport::NetworkPipeline pipeline, std::span<const uint8_t> bytes, bool& queueFull);

  SessionLink link_;
  int16_t clientId_;
  SessionPhase phase_ = SessionPhase::AwaitingHello;
  uint64_t playerId_ = 0;
  bool joined_ = false;  // holds a player id (and maybe an avatar slot) to give back
  double closeAt_ = 0;
  double waitingSince_ = -1;  // first pump while waiting for the hello

  std::vector<std::vector<uint8_t>> handshake_;
  size_t handshakeNext_ = 0;
  double handshakeSentAt_ = 0;
  int handshakeRestarts_ = 0;
  // A restart was started and the client has not shown yet that it got the new handshake.
  bool restartPending_ = false;
  double restartedAt_ = 0;

  ClientView view_;
  ClientEncodingState encoding_;
  int16_t lastPacketNumber_ = 0;
  ClientInput input_;
  std::deque<std::vector<uint8_t>> pendingEvents_;
  std::vector<std::vector<uint8_t>> packetEvents_;  // scratch: this packet's records
  // Replaced ids that did not fit yet; at most one per moving id.
  std::vector<int16_t> pendingReplaced_;
  std::vector<uint8_t> packetBuffer_;
  uint64_t statePacketsSent_ = 0;

  RejectionCounters rejections_;
  uint64_t drops_[static_cast<size_t>(SessionDrop::Count)] = {};
};

// Client text for our console lines: control characters become '?', so a nickname or chat line cannot
// start a line of its own (a forged "ready" or "kicked" line for whoever reads our output).
std::string PrintableText(std::string_view text);

// Packet numbers run 1..32767 and wrap to 1: true when `number` comes after `last` on that circle.
bool IsNewerPacketNumber(int16_t number, int16_t last);

}  // namespace devserver
