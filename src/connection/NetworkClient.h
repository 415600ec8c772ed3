#pragma once
// The client's one connection to a game server: which transport each attempt uses, the fixed
// transport settings, the progress lines the player sees, a per-frame pump that hands every received
// message to one callback, and a begin/end pair for sending one message.
//
//   client.Connect(serverIP, serverPort);
//   client.dataReceivedCallback.Add([&] { Decode(client.reader); });
//   each frame: client.Update();
//   if (client.BeginSend(engine::transport::NetworkPipeline::Null())) { client.writer.Write...; client.EndSend(); }

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "connection/DataReceivedCallback.h"
#include "connection/NetworkClientState.h"
#include "platform/transport/NetworkDriver.h"
#include "platform/transport/NetworkInterface.h"
#include "platform/transport/NetworkSettings.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"

namespace engine {
class Clock;
}

// The four transports, in the order reconnects try them; each listens on the base port plus its value.
enum class TransportKind : uint8_t { UDP = 0, DTLS = 1, WebSocket = 2, SecureWebSocket = 3 };

class NetworkClient {
 public:
  // Builds the link for one attempt; `secure` is used by DTLS and SecureWebSocket only, `clock` is the
  // client's.
  using InterfaceFactory = std::function<std::unique_ptr<engine::transport::NetworkInterface>(
      TransportKind kind, const engine::transport::NetworkSettings& settings,
      const engine::transport::SecureClientSettings& secure, const engine::Clock* clock)>;

  // Replaces the real sockets, e.g. with an in-memory network; empty: CreateInterface.
  static inline InterfaceFactory interfaceFactory;
  // UDP, DTLS over UDP, or WebSocket (plain or over TLS) on POSIX sockets.
  static std::unique_ptr<engine::transport::NetworkInterface> CreateInterface(
      TransportKind kind, const engine::transport::NetworkSettings& settings,
      const engine::transport::SecureClientSettings& secure, const engine::Clock* clock);
  // The settings of every attempt.
  static engine::transport::NetworkSettings FixedSettings();
  static void ResetStatics();

  // `clock` times the transport; the engine's clock when null.
  explicit NetworkClient(const engine::Clock* clock = nullptr);
  ~NetworkClient();
  NetworkClient(const NetworkClient&) = delete;
  NetworkClient& operator=(const NetworkClient&) = delete;

  // Replaces any driver with a new one for the transport this attempt uses and starts connecting to
  // `address` (an IPv4 literal; empty: loopback) on the base port plus the transport's offset. Clears
  // dataReceivedCallback: the caller attaches its handler afterwards.
  void Connect(std::string_view address, int32_t port);
  // Receives and times the transport, then hands each message to dataReceivedCallback.
  void Update();
  // Opens `writer` for one message on `pipeline`; false (with a console line) when the transport refuses.
  bool BeginSend(engine::transport::NetworkPipeline pipeline);
  // BeginSend for a caller that has another way to send: a full send queue or reliable window is no
  // error then, and gives false without a console line.
  bool TryBeginSend(engine::transport::NetworkPipeline pipeline);
  // Sends what `writer` holds and empties it; false (with a console line) when the transport refuses.
  bool EndSend();
  void OnDestroy();

  NetworkClientState networkClientState() const;
  TransportKind transportKind() const { return transportKind_; }

  std::unique_ptr<engine::transport::NetworkDriver> networkDriver;
  engine::transport::NetworkConnection networkConnection;
  engine::transport::NetworkPipeline pipelineHandshake;
  engine::transport::NetworkPipeline pipelineReliable;
  // The message being built between BeginSend and EndSend.
  PacketWriter writer;
  // The message being delivered; valid only inside dataReceivedCallback.
  PacketReader reader;
  DataReceivedCallback dataReceivedCallback;
  std::string address;
  // The base port plus the transport's offset.
  uint16_t port = 0;
  // "UDP" or "TCP", preceded by "Secure " for the secure kinds; for the player.
  std::string lastConnectionAttemptName;
  // "UDP", "DTLS", "TCP" or "WSS"; for logs and analytics.
  std::string lastConnectionAttemptNameInternal;
  // First byte of the last disconnect event.
  uint8_t disconnectReason = 0;
  // The server was given directly, not picked from a server list. With no hub list fetched either, the
  // first attempt leaves out the server-list lines: they would name a hub that was never contacted.
  bool serverGivenDirectly = false;

 private:
  // BeginSend's work; `quietWhenFull` leaves a full queue or window unreported.
  bool OpenWriter(engine::transport::NetworkPipeline pipeline, bool quietWhenFull);
  TransportKind ChooseTransport();
  void PrintServerListLines() const;
  void TryConnect();
  void DisposeDriver();
  double Now() const;

  const engine::Clock* clock_;
  TransportKind transportKind_ = TransportKind::UDP;
  engine::transport::SendBuffer sendBuffer_;
};
