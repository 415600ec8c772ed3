// The driver over all four real interfaces on loopback: UDP, DTLS, WebSocket and secure WebSocket
// connect, carry messages on every pipeline and end with the expected reasons.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/DtlsInterface.h"
#include "platform/transport/NetworkDriver.h"
#include "platform/transport/UdpInterface.h"
#include "platform/transport/WebSocketInterface.h"
#include "support/TestCertificates.h"

using namespace engine::transport;

namespace {

// The test parameter. It picks the interface built for both ends, so a new value needs a case in
// KindName, ServerInterface and ClientInterface, a look at IsSecure and an entry in the suite's
// value list.
enum class Kind { Udp, Dtls, WebSocket, SecureWebSocket };

// The result becomes the suffix of the test name, so it must be unique and hold only characters
// that GoogleTest accepts there. The "?" after the switch is reached only by a value outside the
// enum.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Udp: return "Udp";
    case Kind::Dtls: return "Dtls";
    case Kind::WebSocket: return "WebSocket";
    case Kind::SecureWebSocket: return "SecureWebSocket";
  }
  return "?";
}

bool IsSecure(Kind kind) { return kind == Kind::Dtls || kind == Kind::SecureWebSocket; }

// Built on first use and then shared by the tests of the process, so certificates are not
// generated again for each one. Being static, it also outlives the references and drivers that use
// it.
const test_support::TestPki& Pki() {
  static const test_support::TestPki pki = test_support::MakeTestPki({"localhost"}, {"127.0.0.1"});
  return pki;
}

// The plain kinds ignore the certificates. DTLS is a layer that owns the UDP interface below it,
// while the secure WebSocket is the same class as the plain one with an extra argument. The clock
// is passed as a bare pointer and must outlive the result.
std::unique_ptr<NetworkInterface> ServerInterface(Kind kind, const NetworkSettings& settings,
                                                  const test_support::TestPki& pki, const engine::Clock* clock) {
  const SecureServerSettings secure{pki.serverChainPem, pki.serverKeyPem};
  switch (kind) {
    case Kind::Udp: return std::make_unique<UdpInterface>(settings);
    case Kind::Dtls: return std::make_unique<DtlsInterface>(std::make_unique<UdpInterface>(settings), secure, clock);
    case Kind::WebSocket: return std::make_unique<WebSocketInterface>(settings, clock);
    case Kind::SecureWebSocket: return std::make_unique<WebSocketInterface>(settings, secure, clock);
  }
  return nullptr;
}

// Must pick the same transport as ServerInterface for a given kind, or the two ends could not
// talk. Here the secure settings hold the authority to trust and the name to expect, instead of a
// certificate chain and key.
std::unique_ptr<NetworkInterface> ClientInterface(Kind kind, const NetworkSettings& settings,
                                                  const SecureClientSettings& secure, const engine::Clock* clock) {
  switch (kind) {
    case Kind::Udp: return std::make_unique<UdpInterface>(settings);
    case Kind::Dtls: return std::make_unique<DtlsInterface>(std::make_unique<UdpInterface>(settings), secure, clock);
    case Kind::WebSocket: return std::make_unique<WebSocketInterface>(settings, clock);
    case Kind::SecureWebSocket: return std::make_unique<WebSocketInterface>(settings, secure, clock);
  }
  return nullptr;
}

// Both ends create the client's two pipelines in the same order, as the game does.
struct Pipelines {
  NetworkPipeline handshake;
  NetworkPipeline reliable;
};

// Braced initialisers run from left to right, so the fragmenting pipeline is created first on both
// ends. Swapping the two on one end would give the same id a different meaning there.
Pipelines CreatePipelines(NetworkDriver& driver) {
  return {driver.CreatePipeline({PipelineStage::Fragmentation, PipelineStage::ReliableSequenced}),
          driver.CreatePipeline({PipelineStage::ReliableSequenced})};
}

struct Received {
  NetworkEvent type;
  uint8_t pipeline;
  // A copy of the event's bytes, so that a test can look at them after further updates of the
  // driver.
  std::vector<uint8_t> data;
};

class TransportKindsTest : public ::testing::TestWithParam<Kind> {
 protected:
  // Real time for the sockets; the driver's timers run on the manual clock, advanced with real time
  // unless a test jumps it.
  void Pump(NetworkDriver& driver, NetworkConnection connection, std::vector<Received>& out) {
    // Update comes first so that what has just arrived on the socket is among the events drained
    // below. The loop runs until Empty, leaving nothing queued for the next step.
    driver.Update();
    std::span<const uint8_t> data;
    NetworkPipeline pipeline;
    NetworkEvent event;
    while ((event = driver.PopEventForConnection(connection, data, &pipeline)) != NetworkEvent::Empty)
      out.push_back({event, pipeline.id, std::vector<uint8_t>(data.begin(), data.end())});
  }

  // Steps both ends until `done`; false when it never happens within the bound.
  bool RunUntil(const std::function<bool()>& done, double stepSeconds = 0.002, int maxSteps = 5000) {
    for (int i = 0; i < maxSteps; ++i) {
      // By default a step moves the manual clock 2 ms and sleeps at least 0.5 ms of real time, so
      // 5000 steps cover 10 s of driver time in a few real seconds.
      clock.Advance(stepSeconds);
      // Either end may be absent: the test with an unreachable server runs a client alone.
      if (server) {
        server->Update();
        // Accept is repeated until it returns a connection that was not created. New connections
        // join the list before the pumping loop, so their first events are picked up in the same
        // step.
        for (NetworkConnection c; (c = server->Accept()).IsCreated();) accepted.push_back(c);
        for (NetworkConnection c : accepted) Pump(*server, c, serverReceived);
      }
      if (client) Pump(*client, clientConnection, clientReceived);
      // Checked after both ends were pumped, so a condition may combine what the server and the
      // client saw.
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }

  // Binding to port 0 lets the system choose a free port, which tests then read from
  // localEndpoint(). The pipelines are created before any client can connect. The returned handles
  // are dropped because the tests use the client's, whose ids match.
  void StartServer(const test_support::TestPki& pki = Pki()) {
    server = std::make_unique<NetworkDriver>(ServerInterface(GetParam(), settings, pki, &clock), settings, &clock);
    CreatePipelines(*server);
    ASSERT_EQ(server->Bind(Endpoint::Loopback(0)), 0);
    ASSERT_EQ(server->Listen(), 0);
  }

  // Call it after StartServer when a server is wanted, since the port is known only then. The
  // connection made here is the one RunUntil pumps.
  void StartClient(const SecureClientSettings& secure, Endpoint to) {
    client = std::make_unique<NetworkDriver>(ClientInterface(GetParam(), settings, secure, &clock), settings, &clock);
    pipelines = CreatePipelines(*client);
    clientConnection = client->Connect(to);
    ASSERT_TRUE(clientConnection.IsCreated());
  }

  // Returns the negative status of BeginSend unchanged, otherwise the result of EndSend, which the
  // tests expect to be the message length. The message must fit in buffer.data, as the copy does
  // not check it.
  static int Send(NetworkDriver& driver, NetworkPipeline pipeline, NetworkConnection connection,
                  const std::vector<uint8_t>& message) {
    SendBuffer buffer;
    const int begun = driver.BeginSend(pipeline, connection, buffer);
    if (begun < 0) return begun;
    std::copy(message.begin(), message.end(), buffer.data.begin());
    buffer.length = message.size();
    return driver.EndSend(buffer);
  }

  static size_t Count(const std::vector<Received>& events, NetworkEvent type) {
    return static_cast<size_t>(
        std::count_if(events.begin(), events.end(), [&](const Received& r) { return r.type == type; }));
  }

  const SecureClientSettings goodSecure{Pki().caPem, "127.0.0.1"};
  engine::LogCapture log;
  // The clock and the settings are declared before the drivers. Members are destroyed in reverse
  // order, so the drivers, which were given a pointer to the clock, go first.
  engine::ManualClock clock;
  NetworkSettings settings;
  std::unique_ptr<NetworkDriver> server;
  std::unique_ptr<NetworkDriver> client;
  Pipelines pipelines;
  NetworkConnection clientConnection;
  std::vector<NetworkConnection> accepted;
  std::vector<Received> serverReceived;
  std::vector<Received> clientReceived;
};

TEST_P(TransportKindsTest, ConnectsExchangesOnEveryPipelineAndDisconnects) {
  StartServer();
  StartClient(goodSecure, Endpoint::Loopback(server->localEndpoint().port));
  // Both ends are awaited because the client's Connect event and the server's Accept may fall in
  // different steps, and accepted[0] is used further down.
  ASSERT_TRUE(RunUntil([&] { return Count(clientReceived, NetworkEvent::Connect) == 1 && accepted.size() == 1; }));
  EXPECT_EQ(client->GetConnectionState(clientConnection), ConnectionState::Connected);

  // Client to server on every pipeline, a fragmented message included; the server answers each.
  const std::vector<uint8_t> small(30, 0x5A);
  std::vector<uint8_t> large(5000);
  // The values change with the position, for example index 37 gives 259, stored as 3. A fragment
  // put back in the wrong place would therefore show up in the comparison.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(Send(*client, NetworkPipeline::Null(), clientConnection, small), 30);
  EXPECT_EQ(Send(*client, pipelines.handshake, clientConnection, large), 5000);
  EXPECT_EQ(Send(*client, pipelines.reliable, clientConnection, small), 30);
  ASSERT_TRUE(RunUntil([&] { return Count(serverReceived, NetworkEvent::Data) == 3; }));
  std::vector<uint8_t> pipelinesSeen;
  for (const Received& r : serverReceived) {
    if (r.type != NetworkEvent::Data) continue;
    pipelinesSeen.push_back(r.pipeline);
    EXPECT_EQ(r.data, r.pipeline == pipelines.handshake.id ? large : small);
  }
  // Sorted because the test asks for one message on each pipeline, not for an order between
  // pipelines. Id 0 is the null pipeline; the other two come from CreatePipelines.
  std::sort(pipelinesSeen.begin(), pipelinesSeen.end());
  EXPECT_EQ(pipelinesSeen, (std::vector<uint8_t>{0, 1, 2}));

  // The client's handle is used on the server's driver, which works because both ends created
  // their pipelines in the same order.
  EXPECT_EQ(Send(*server, pipelines.handshake, accepted[0], large), 5000);
  ASSERT_TRUE(RunUntil([&] { return Count(clientReceived, NetworkEvent::Data) == 1; }));
  EXPECT_EQ(clientReceived.back().data, large);

  // The client says goodbye: the server hears "closed by remote".
  EXPECT_EQ(client->Disconnect(clientConnection), 0);
  ASSERT_TRUE(RunUntil([&] { return Count(serverReceived, NetworkEvent::Disconnect) == 1; }));
  // A Disconnect event carries its reason as a single byte of data here.
  EXPECT_EQ(serverReceived.back().data, std::vector<uint8_t>{static_cast<uint8_t>(DisconnectReason::ClosedByRemote)});
}

TEST_P(TransportKindsTest, ServerClosingGivesClosedByRemote) {
  StartServer();
  StartClient(goodSecure, Endpoint::Loopback(server->localEndpoint().port));
  ASSERT_TRUE(RunUntil([&] { return accepted.size() == 1 && Count(clientReceived, NetworkEvent::Connect) == 1; }));
  server->Disconnect(accepted[0]);
  ASSERT_TRUE(RunUntil([&] { return Count(clientReceived, NetworkEvent::Disconnect) == 1; }));
  EXPECT_EQ(clientReceived.back().data, std::vector<uint8_t>{static_cast<uint8_t>(DisconnectReason::ClosedByRemote)});
  EXPECT_EQ(client->GetConnectionState(clientConnection), ConnectionState::Disconnected);
}

TEST_P(TransportKindsTest, UnreachableServerRunsOutOfAttempts) {
  // A port nobody listens on: refused TCP connects and ICMP errors count as attempts, so every kind
  // ends with the same reason after the ten attempts.
  uint16_t closedPort;
  {
    // The probe lives only in this block, so its socket is closed and the port free again before
    // the client tries it.
    UdpInterface probe(settings);
    ASSERT_TRUE(probe.Bind(Endpoint::Loopback(0)));
    closedPort = probe.localEndpoint().port;
  }
  StartClient(goodSecure, Endpoint::Loopback(closedPort));
  // Larger steps of 50 ms make a second of driver time pass in 20 steps. The bound of 2000 steps
  // is 100 s on the manual clock, far more than ten attempts need.
  ASSERT_TRUE(RunUntil([&] { return Count(clientReceived, NetworkEvent::Disconnect) == 1; }, 0.05, 2000));
  EXPECT_EQ(clientReceived.back().data,
            std::vector<uint8_t>{static_cast<uint8_t>(DisconnectReason::MaxConnectionAttempts)});
  // Ten attempts have nine gaps between them, hence 9.0 and not 10.
  EXPECT_GE(clock.Now(), 9.0);  // ten attempts a second apart
}

// The refusal ends the attempt with AuthenticationFailure followed by the words that say why, and the
// same words are logged.
TEST_P(TransportKindsTest, SecureKindsRefuseTheWrongAuthorityOrName) {
  if (!IsSecure(GetParam())) GTEST_SKIP() << "plain transports check no certificates";
  // A name in the subject alone proves nothing: the certificate must list it as a DNS entry.
  static const test_support::TestPki nameOnlyInSubject = test_support::MakeTestPki({}, {"127.0.0.1"}, "localhost");
  struct Case {
    const char* name;
    SecureClientSettings secure;
    // A reference is enough because both certificate sets in the table are static and outlive it.
    const test_support::TestPki& server;
    std::string refusal;
  };
  // The first three rows change one part of a setup that would otherwise pass: the authority, the
  // DNS name or the address. The refusal text is compared byte for byte, so the wording must match
  // exactly.
  const Case cases[] = {
      {"other CA", {Pki().otherCaPem, "127.0.0.1"}, Pki(), "unable to get local issuer certificate"},
      {"other DNS name", {Pki().caPem, "game.example.org"}, Pki(), "hostname mismatch"},
      {"other IP address", {Pki().caPem, "127.0.0.2"}, Pki(), "IP address mismatch"},
      {"name only in the subject", {nameOnlyInSubject.caPem, "localhost"}, nameOnlyInSubject, "hostname mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture. Old handles must not be pumped on the next server, and old
    // events would upset the counts.
    accepted.clear();
    serverReceived.clear();
    clientReceived.clear();
    // Two rows expect the same words, so without clearing, a line logged for an earlier case could
    // satisfy a later one.
    log.Clear();
    StartServer(c.server);
    StartClient(c.secure, Endpoint::Loopback(server->localEndpoint().port));
    ASSERT_TRUE(RunUntil([&] { return Count(clientReceived, NetworkEvent::Disconnect) == 1; }));
    EXPECT_EQ(Count(clientReceived, NetworkEvent::Connect), 0u);
    const std::string words = "certificate refused: " + c.refusal;
    // The event data is the reason byte followed directly by the text, with no terminating zero.
    std::vector<uint8_t> expected{static_cast<uint8_t>(DisconnectReason::AuthenticationFailure)};
    expected.insert(expected.end(), words.begin(), words.end());
    EXPECT_EQ(clientReceived.back().data, expected);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, words));
    // Both ends are gone before the next case sets up its own.
    client.reset();
    server.reset();
  }
  // The same certificate passes for the address it does list.
  StartServer(nameOnlyInSubject);
  // Events left from the last case do not matter here: only Connect events are counted, and that
  // case had none.
  StartClient({nameOnlyInSubject.caPem, "127.0.0.1"}, Endpoint::Loopback(server->localEndpoint().port));
  EXPECT_TRUE(RunUntil([&] { return Count(clientReceived, NetworkEvent::Connect) == 1; }));
}

// Runs the four tests once for each kind, with the kind's name at the end of the test name. The
// certificate test skips itself for the two plain kinds.
INSTANTIATE_TEST_SUITE_P(AllKinds, TransportKindsTest,
                         testing::Values(Kind::Udp, Kind::Dtls, Kind::WebSocket, Kind::SecureWebSocket),
                         [](const testing::TestParamInfo<Kind>& kind) { return KindName(kind.param); });

}  // namespace
