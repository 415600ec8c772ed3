/*
 * Runs one connection to the game server over one of four transports. Connect discards the old
 * driver, picks a transport from the shared attempt counter, builds the driver with its two
 * pipelines and starts connecting. Update then pumps the driver and turns its events into callback
 * calls, analytics and a stored disconnect reason. A message goes out by BeginSend, writing
 * through `writer`, then EndSend. DisposeDriver ends every use of a driver, whether for a
 * reconnect, OnDestroy or the destructor.
 */
#include "connection/NetworkClient.h"

#include <optional>
#include <string>
#include <utility>

#include "connection/ClientCore.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/RegionConfig.h"
#include "connection/ServerConfig.h"
#include "diagnostics/ClientAnalytics.h"
#include "diagnostics/ClientStats.h"
#include "platform/core/Clock.h"
#include "platform/core/Time.h"
#include "platform/services/Debug.h"
#include "platform/transport/DisconnectReason.h"
#include "platform/transport/Endpoint.h"
#include "platform/transport/StatusCode.h"
#include "presentation/hud/HUDUI.h"

namespace transport = engine::transport;

namespace {

bool IsSecure(TransportKind kind) { return kind == TransportKind::DTLS || kind == TransportKind::SecureWebSocket; }
bool IsWebSocket(TransportKind kind) {
  return kind == TransportKind::WebSocket || kind == TransportKind::SecureWebSocket;
}

// The WebSocket kinds report as "TCP" and "WSS"; UDP leaves the switch and shares the final return
// with any value outside the enum.
const char* InternalName(TransportKind kind) {
  switch (kind) {
    case TransportKind::DTLS: return "DTLS";
    case TransportKind::WebSocket: return "TCP";
    case TransportKind::SecureWebSocket: return "WSS";
    case TransportKind::UDP: break;
  }
  return "UDP";
}

std::string StatusName(int status) { return std::string(transport::StatusCodeName(status)); }

}  // namespace

transport::NetworkSettings NetworkClient::FixedSettings() {
  // The transport's defaults are this client's fixed settings; the server uses the same.
  return transport::NetworkSettings{};
}

// Drops the static factory, so the next Connect builds its link with CreateInterface again.
void NetworkClient::ResetStatics() { interfaceFactory = nullptr; }

NetworkClient::NetworkClient(const engine::Clock* clock) : clock_(clock) {}

NetworkClient::~NetworkClient() { DisposeDriver(); }

void NetworkClient::Connect(std::string_view serverAddress, int32_t basePort) {
  DisposeDriver();

  transportKind_ = ChooseTransport();
  const bool secure = IsSecure(transportKind_);
  const bool webSocket = IsWebSocket(transportKind_);
  // Set only after ChooseTransport, which still needs the previous attempt's names to report its
  // failure. SecureWebSocket gives "Secure TCP", DTLS gives "Secure UDP".
  lastConnectionAttemptName = std::string(secure ? "Secure " : "") + (webSocket ? "TCP" : "UDP");
  lastConnectionAttemptNameInternal = InternalName(transportKind_);

  // A base port from a server list is not range checked; wrapping would reach some other service.
  const int64_t targetPort = int64_t{basePort} + static_cast<int64_t>(transportKind_);
  // The transport's enum value is its offset from the base: base 7777 puts the secure WebSocket on
  // 7780, while 65533 gives 65536 and is refused. The sum is 64-bit, so a base near the int32
  // limit cannot overflow.
  const bool portUsable = targetPort >= 0 && targetPort <= 0xFFFF;
  address = std::string(serverAddress);
  port = portUsable ? static_cast<uint16_t>(targetPort) : uint16_t{0};

  // ChooseTransport may already have raised the counter, so these lines appear only when the first
  // attempt really uses plain UDP.
  if (ClientStats::reconnectionAttempts == 0 && !ClientCore::swarm &&
      (RegionConfig::hasEverDownloaded || !serverGivenDirectly)) {
    PrintServerListLines();
  }

  std::string target = address + ":" + std::to_string(port);
  // Changes only the text shown to the player; the connection itself uses `address` and `port`.
  if (secure) target = "\n" + NetworkEncrpytion::ServerCommonName() + " => " + target;
  const std::string progress =
      std::string("Connecting over ") + (secure ? "Secure " : "") + (webSocket ? "TCP to " : "UDP to ") + target;

  transport::SecureClientSettings secureSettings;
  if (secure) {
    secureSettings = {NetworkEncrpytion::ClientCA, NetworkEncrpytion::ServerCommonName()};
    engine::Debug::Log("ClientCA: " + NetworkEncrpytion::ClientCA);
  }

  const transport::NetworkSettings settings = FixedSettings();
  // An installed factory replaces the built-in link entirely. A null link leaves `networkDriver`
  // empty, and TryConnect then returns at once.
  auto link = interfaceFactory ? interfaceFactory(transportKind_, settings, secureSettings, clock_)
                               : CreateInterface(transportKind_, settings, secureSettings, clock_);
  if (link) {
    networkDriver = std::make_unique<transport::NetworkDriver>(std::move(link), settings, clock_);
    // A WebSocket runs over TCP, which already delivers in order and without loss, so the
    // ReliableSequenced stage is added only for the UDP kinds. The handshake pipeline is
    // fragmented on both, to carry messages larger than one packet.
    if (webSocket) {
      pipelineHandshake = networkDriver->CreatePipeline({transport::PipelineStage::Fragmentation});
      pipelineReliable = networkDriver->CreatePipeline({});
    } else {
      pipelineHandshake = networkDriver->CreatePipeline(
          {transport::PipelineStage::Fragmentation, transport::PipelineStage::ReliableSequenced});
      pipelineReliable = networkDriver->CreatePipeline({transport::PipelineStage::ReliableSequenced});
    }
  } else {
    engine::Debug::LogError(std::string("NetworkClient: no ") + lastConnectionAttemptNameInternal + " transport");
  }

  if (!ClientCore::swarm) HUDUI::AddChatMessage(progress + "...");

  networkConnection = {};
  if (portUsable) {
    TryConnect();
  } else {
    engine::Debug::LogError("NetworkClient: port " + std::to_string(targetPort) + " is out of range");
    disconnectReason = static_cast<uint8_t>(transport::DisconnectReason::HostNotFound);
  }
  // Handlers attached before Connect are lost here, so callers attach theirs after it returns.
  // When Connect runs inside a handler, the Invoke in progress still finishes its own list.
  dataReceivedCallback.Clear();
}

TransportKind NetworkClient::ChooseTransport() {
  // Returns before the counter is touched, so a swarm client neither reports failures nor moves
  // through the transports.
  if (ClientCore::swarm) return TransportKind::UDP;

  int32_t& counter = ClientStats::reconnectionAttempts;
  if (counter > 0) {
    HUDUI::AddChatMessage("Unable to reach server on " + lastConnectionAttemptName + ".");
    ClientAnalytics::EventConnectionFailed(lastConnectionAttemptNameInternal);
  }

  const ConfigData& config = ServerConfig::configData;
  // Each line passes over a disabled transport and falls into the next check. With plainUDP and
  // encryptUDP both false, a counter of 0 becomes 1, then 2, and plain WebSocket is chosen. The
  // result is written back to ClientStats, so later attempts continue from there.
  if (counter == 0 && !config.plainUDP) counter = 1;
  if (counter == 1 && !config.encryptUDP) counter = 2;
  if (counter == 2 && !config.plainWS) counter = 3;
  if (counter == 3 && !config.encryptWS) counter = 4;

  switch (counter) {
    case 1: return TransportKind::DTLS;
    case 2: return TransportKind::WebSocket;
    case 3: return TransportKind::SecureWebSocket;
    default: return TransportKind::UDP;
  }
}

void NetworkClient::PrintServerListLines() const {
  if (RegionConfig::hasEverDownloaded) {
    // The cast drops the fraction: 12.9 seconds shows as 12.
    const auto seconds = static_cast<int64_t>(Now() - static_cast<double>(RegionConfig::lastDownloadTime));
    HUDUI::AddChatMessage("Last fetched Server List " + std::to_string(seconds) + " secs ago");
  } else {
    HUDUI::AddChatMessage("FAILED to fetch Server List");
  }
  HUDUI::AddChatMessage("...from " + RegionConfig::homeServer);
}

void NetworkClient::TryConnect() {
  if (!networkDriver) return;
  // An empty address means this machine.
  const auto remote =
      address.empty() ? std::optional(transport::Endpoint::Loopback(port)) : transport::Endpoint::Parse(address, port);
  if (!remote) {
    // Names are never resolved: only IPv4 literals can be reached.
    engine::Debug::LogError("NetworkClient: \"" + address + "\" is not an IPv4 address");
    disconnectReason = static_cast<uint8_t>(transport::DisconnectReason::HostNotFound);
    return;
  }
  // This only starts the attempt; its outcome arrives later as a Connect or Disconnect event in
  // Update.
  networkConnection = networkDriver->Connect(*remote);
}

void NetworkClient::Update() {
  if (!networkDriver || !networkConnection.IsCreated()) return;
  networkDriver->Update();

  // The driver is looked up again for every event: a handler may reconnect (a new driver) or dispose it.
  std::span<const uint8_t> data;
  while (networkDriver && networkConnection.IsCreated()) {
    const transport::NetworkEvent event = networkDriver->PopEventForConnection(networkConnection, data);
    if (event == transport::NetworkEvent::Empty) break;
    switch (event) {
      case transport::NetworkEvent::Data:
        // With no handler attached the message is popped and dropped, not kept for later.
        if (dataReceivedCallback) {
          reader = PacketReader(data);
          dataReceivedCallback.Invoke();
        }
        break;
      case transport::NetworkEvent::Connect:
        ClientAnalytics::EventConnectionAttemptSucceeded(lastConnectionAttemptNameInternal);
        break;
      case transport::NetworkEvent::Disconnect:
        // The first payload byte is the reason; an empty payload leaves the earlier reason in
        // place.
        if (!data.empty()) disconnectReason = data[0];
        // The transport's words after the reason byte ("certificate refused: ..."): the one clue a
        // player or developer has to why a secure attempt failed.
        if (data.size() > 1) ClientCore::ConsoleMessage(std::string(data.begin() + 1, data.end()));
        // Ends the loop and makes later Update calls return early. The driver itself stays until
        // the next Connect or DisposeDriver.
        networkConnection = {};
        break;
      case transport::NetworkEvent::Empty: break;
    }
  }
  // Outside a callback no message is current, so the reader is emptied.
  reader = PacketReader();
}

bool NetworkClient::BeginSend(transport::NetworkPipeline pipeline) {
  // A message begun and never ended is dropped rather than left holding the driver's buffer.
  if (networkDriver && sendBuffer_.handle != 0) networkDriver->AbortSend(sendBuffer_);
  // Emptied first, so a failed BeginSend leaves no writer on an earlier buffer. Callers write only
  // after a true result.
  writer = PacketWriter();
  const int status = networkDriver ? networkDriver->BeginSend(pipeline, networkConnection, sendBuffer_)
                                   : static_cast<int>(transport::StatusCode::NetworkIdMismatch);
  if (status != static_cast<int>(transport::StatusCode::Success)) {
    ClientCore::ConsoleMessage("BeginSend error code " + StatusName(status));
    return false;
  }
  writer = PacketWriter(sendBuffer_.data);
  return true;
}

bool NetworkClient::EndSend() {
  // The driver learns the message size from what was written, so this must precede its EndSend.
  sendBuffer_.length = writer.Length();
  const int result = networkDriver ? networkDriver->EndSend(sendBuffer_)
                                   : static_cast<int>(transport::StatusCode::NetworkSendHandleInvalid);
  // Clears the handle whatever the result, so the next BeginSend or DisposeDriver does not abort a
  // buffer already handed back.
  sendBuffer_ = {};
  writer = PacketWriter();
  // A positive result is the number of bytes sent and goes into the statistics; zero counts as a
  // failure, like the negative codes.
  if (result <= 0) {
    ClientCore::ConsoleMessage("EndSend error code " + StatusName(result));
    return false;
  }
  ClientStats::bytesTotalClientSent += result;
  return true;
}

void NetworkClient::OnDestroy() { DisposeDriver(); }

NetworkClientState NetworkClient::networkClientState() const {
  if (!networkDriver || !networkConnection.IsCreated()) return NetworkClientState::Disconnected;
  switch (networkDriver->GetConnectionState(networkConnection)) {
    case transport::ConnectionState::Connected: return NetworkClientState::Connected;
    case transport::ConnectionState::Connecting:
    // A connection that is closing also reports TryingToConnect until the driver calls it
    // Disconnected.
    case transport::ConnectionState::Disconnecting: return NetworkClientState::TryingToConnect;
    case transport::ConnectionState::Disconnected: break;
  }
  return NetworkClientState::Disconnected;
}

void NetworkClient::DisposeDriver() {
  // An open send buffer belongs to the driver, so it is aborted while the driver still exists.
  // With no driver, the whole method only resets fields and can be repeated.
  if (networkDriver && sendBuffer_.handle != 0) networkDriver->AbortSend(sendBuffer_);
  sendBuffer_ = {};
  writer = PacketWriter();
  reader = PacketReader();
  networkDriver.reset();
  networkConnection = {};
  pipelineHandshake = {};
  pipelineReliable = {};
}

// The injected clock wins; without one, time is counted from startup.
double NetworkClient::Now() const { return clock_ ? clock_->Now() : engine::Time::realtimeSinceStartup(); }
