#pragma once
// The dev server's process: four listeners (plain UDP, DTLS, WebSocket, secure WebSocket on base..base+3,
// with the client's transport settings and pipelines), the certificates of the secure kinds, the
// regional hub, the world stepped at the frame rate, one ClientSession per connection and the admin
// console. Everything but the hub runs on the calling thread, in Run's loop:
//
//   receive and accept on every listener -> route messages to sessions -> admin lines
//   -> when a frame is due: step the world, apply inputs, send each playing client its state packet
//   -> send waiting handshake batches -> flush
//
// Lines on stdout: "ready port=P hub=H ca=PATH cahash=N" once every listener is up, then join, leave,
// chat and admin lines. Diagnostics go to the engine log (stderr).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/transport/NetworkDriver.h"
#include "server/AdminConsole.h"
#include "server/ClientSession.h"
#include "server/HelloPacket.h"
#include "server/PacketShaper.h"
#include "server/PlayerIds.h"
#include "server/ServerCertificates.h"
#include "server/ServerOptions.h"
#include "server/StatePacketEncoder.h"

namespace devserver {

class RegionalHub;
class ServerWorld;

class GameServer {
 public:
  // Attempts at finding four consecutive free ports for --port 0 before giving up.
  static constexpr int PortBlockAttempts = 64;
  // Longest the loop waits for input between passes: short enough that handshake batches follow their
  // acks promptly, long enough not to spin a core.
  static constexpr double IdleWaitSeconds = 0.001;
  // More connected clients than this cannot be numbered (client ids are positive int16).
  static constexpr int MaxClients = 32767;
  // Connections before their hello or after a refusal, so a burst of connections that never say hello
  // cannot pile up (each session holds tens of KiB). A new one beyond it closes the oldest waiting one
  // instead of being refused: the newest is the one most likely to be a live client.
  static constexpr size_t MaxWaitingSessions = 64;
  // The same per source address, checked first, so one address holding idle connections pushes out only
  // its own; room for a client on each transport of a test rig, or a household joining together.
  static constexpr size_t kMaxWaitingSessionsPerAddress = 8;

  explicit GameServer(ServerOptions options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Certificates, world, listeners and hub; then prints the ready line. false with `error` when any of
  // them cannot be set up (nothing is left listening then).
  bool Start(std::string& error);
  // Serves until a shutdown is requested (signal or admin); tells clients with stage 11 first. Returns
  // the process exit code.
  int Run();
  // Signal-safe: makes Run finish its pass and shut down.
  static void RequestShutdown();

  // One admin command, as typed on the console; the reply lines go to stdout.
  void Execute(const std::string& line);

  uint16_t basePort() const { return basePort_; }

 private:
  struct Listener {
    ListenerKind kind = ListenerKind::Udp;
    std::unique_ptr<engine::transport::NetworkDriver> driver;
    engine::transport::NetworkPipeline handshake;
    engine::transport::NetworkPipeline reliable;
  };

  bool OpenListeners(std::string& error);
  bool TryOpenBlock(uint16_t base, std::string& error);
  std::unique_ptr<engine::transport::NetworkDriver> MakeDriver(ListenerKind kind);
  void ReceiveAll(double now);
  void StepFrame(double now);
  void PumpSessions(double now);
  void RemoveClosed();
  void ShutDown();
  void UpdateHubRow();
  ClientSession* FindSession(size_t listener, engine::transport::NetworkConnection connection);
  ClientSession* FindClient(int clientId);
  // An accepted client by its number, else by its nickname.
  ClientSession* FindPlayer(const std::string& player);
  int16_t NextClientId();
  int AcceptedClients(const ClientSession* except) const;
  // Before a connection from `address` starts waiting for its hello, the oldest waiting one is closed
  // when the newcomer would exceed a bound (WaitingBounds).
  void MakeRoomToWait(uint32_t address);
  SessionServices Services(const ClientSession* session);
  void Print(const std::string& line);
  // The stats admin command: how many reports the hub holds and the newest one's summary line.
  void PrintNewestStats();
  void FlushOutput();

  ServerOptions options_;
  engine::RealClock clock_;
  PacketShaper shaper_;
  ServerCertificates certificates_;
  std::unique_ptr<ServerWorld> world_;
  std::unique_ptr<RegionalHub> hub_;
  std::array<Listener, ListenerKindCount> listeners_;
  std::vector<std::unique_ptr<ClientSession>> sessions_;
  PlayerIds playerIds_;
  RejectionCounters totalRejections_;
  StatePacketEncoder encoder_;
  AdminConsole console_;
  ClientStateFormat format_;
  std::vector<std::string> output_;
  uint16_t basePort_ = 0;
  int fps_ = 25;
  double nextFrameAt_ = 0;
  double feedStoppedUntil_ = 0;
  int16_t lastClientId_ = 0;
  int lastHubPlayers_ = -1;
  bool shutdown_ = false;

  static inline std::atomic<bool> shutdownRequested_{false};
};

}  // namespace devserver
