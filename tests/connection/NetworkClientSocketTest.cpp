// The network client over real loopback sockets with the transports it builds itself, against a
// server-side driver: each transport connects, carries a message each way, and a certificate that
// does not match the client's authority or server name ends the attempt.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "connection/NetworkClient.h"
#include "connection/NetworkClientFixture.h"
#include "platform/transport/DtlsInterface.h"
#include "platform/transport/NetworkDriver.h"
#include "platform/transport/UdpInterface.h"
#include "platform/transport/WebSocketInterface.h"
#include "support/TestCertificates.h"

namespace {

namespace transport = engine::transport;

// Drives both ends on one manual clock: StartServer replaces `server`, and RunUntil pumps server
// and client in turn, leaving what the server saw in serverConnection and serverReceived. Tests
// that loop over cases reset those themselves.
class NetworkClientSocketTest : public network_client_test::NetworkClientFixture {
 protected:
  // Bounded: a loopback handshake needs a few dozen rounds; the connect attempts run out long before.
  static constexpr int MaxRounds = 3000;
  // 3000 rounds of 0.01 s give 30 s of game clock, while ten connect attempts of 1000 ms each use
  // up only 10 s.
  static constexpr double Step = 0.01;

  // `counter` has the same meaning as the client's reconnection counter, so both ends agree on the
  // transport. The certificate in `secure` is used only for 1 and 3; any number outside 1 to 3
  // gives plain UDP.
  std::unique_ptr<transport::NetworkInterface> ServerInterface(int32_t counter, const test_support::TestPki& served) {
    const transport::NetworkSettings settings = NetworkClient::FixedSettings();
    const transport::SecureServerSettings secure{served.serverChainPem, served.serverKeyPem};
    switch (counter) {
      case 1:
        return std::make_unique<transport::DtlsInterface>(std::make_unique<transport::UdpInterface>(settings), secure,
                                                          &clock);
      case 2: return std::make_unique<transport::WebSocketInterface>(settings, &clock);
      case 3: return std::make_unique<transport::WebSocketInterface>(settings, secure, &clock);
      default: return std::make_unique<transport::UdpInterface>(settings);
    }
  }

  // Binds a server for the transport `counter` picks and returns the base port that leads to it.
  int32_t StartServer(int32_t counter, const test_support::TestPki* served = nullptr) {
    // Assigning here destroys the server of the previous case, once the new one has been built.
    // Without `served` the fixture's own certificate is used.
    server = std::make_unique<transport::NetworkDriver>(ServerInterface(counter, served ? *served : pki),
                                                        NetworkClient::FixedSettings(), &clock);
    // The client's two pipelines in its order; the server answers on the second.
    if (counter >= 2) {
      server->CreatePipeline({transport::PipelineStage::Fragmentation});
      // A WebSocket runs over TCP, which already delivers in order, so this pipeline needs no
      // ReliableSequenced stage. It is still created second, to line up with the client's.
      reliable = server->CreatePipeline({});
    } else {
      server->CreatePipeline({transport::PipelineStage::Fragmentation, transport::PipelineStage::ReliableSequenced});
      reliable = server->CreatePipeline({transport::PipelineStage::ReliableSequenced});
    }
    // Port 0 lets the system pick a free port, so the real number is known only after binding.
    EXPECT_EQ(server->Bind(transport::Endpoint::Loopback(0)), 0);
    EXPECT_EQ(server->Listen(), 0);
    // The client adds the transport's number to the base port. A secure WebSocket server bound to
    // 50003 returns 50000 here, and the client dials 50003 again.
    return server->localEndpoint().port - counter;
  }

  // Returns as soon as `done` holds and asks once more after the last round, so a condition met in
  // that round still counts.
  bool RunUntil(const std::function<bool()>& done) {
    for (int round = 0; round < MaxRounds && !done(); ++round) {
      clock.Advance(Step);
      server->Update();
      for (auto accepted = server->Accept(); accepted.IsCreated(); accepted = server->Accept()) {
        serverConnection = accepted;
      }
      std::span<const uint8_t> data;
      transport::NetworkConnection from;
      for (auto event = server->PopEvent(from, data); event != transport::NetworkEvent::Empty;
           event = server->PopEvent(from, data)) {
        // Only payloads are kept; other events are popped and dropped so that the queue is empty
        // before the client's turn.
        if (event == transport::NetworkEvent::Data) serverReceived.emplace_back(data.begin(), data.end());
      }
      client.Update();
      // Timeouts follow the manual clock, but the sockets need real time to deliver between
      // rounds.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  // The certificate carries both a host name and the loopback address, so a client may check it
  // against either.
  test_support::TestPki pki = test_support::MakeTestPki({"eu1.vantrel.net"}, {"127.0.0.1"});
  // Declared before `client`, so the client is destroyed first, while the server still exists.
  std::unique_ptr<transport::NetworkDriver> server;
  transport::NetworkPipeline reliable;
  transport::NetworkConnection serverConnection;
  std::vector<std::vector<uint8_t>> serverReceived;
  NetworkClient client{&clock};
};

TEST_F(NetworkClientSocketTest, EachTransportConnectsAndCarriesMessages) {
  struct Case {
    int32_t counter;
    const char* commonName;  // empty: the certificate must carry the address
    const char* success;
  };
  // The DTLS case checks the certificate by name. The secure WebSocket case has no common name and
  // so checks it by address.
  const Case cases[] = {
      {0, "", "Success_UDP"}, {1, "eu1.vantrel.net", "Success_DTLS"}, {2, "", "Success_TCP"}, {3, "", "Success_WSS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.success);
    serverConnection = {};
    serverReceived.clear();
    ServerConfig::configData.serverIP = "127.0.0.1";
    ServerConfig::configData.serverCommonName = c.commonName;
    NetworkEncrpytion::ClientCA = pki.caPem;
    // The counter selects the transport, so it has to be set before Connect.
    ClientStats::reconnectionAttempts = c.counter;
    const int32_t basePort = StartServer(c.counter);

    client.Connect("127.0.0.1", basePort);
    std::vector<std::vector<uint8_t>> received;
    // Added after Connect, because Connect clears the callback list.
    client.dataReceivedCallback.Add([&] {
      received.emplace_back(client.reader.Length());
      client.reader.ReadBytes(received.back());
    });
    // Both ends must be ready: the server needs its accepted connection for the send below.
    ASSERT_TRUE(RunUntil(
        [&] { return client.networkClientState() == NetworkClientState::Connected && serverConnection.IsCreated(); }));
    // The count is 1 in each case although the loop does not reset analytics, because each
    // transport reports under its own name.
    EXPECT_EQ(analytics->Count(c.success), 1u);

    transport::SendBuffer buffer;
    ASSERT_EQ(server->BeginSend(reliable, serverConnection, buffer), 0);
    buffer.data[0] = 42;
    buffer.length = 1;
    ASSERT_EQ(server->EndSend(buffer), 1);
    ASSERT_TRUE(client.BeginSend(transport::NetworkPipeline::Null()));
    client.writer.WriteUShort(0x0102);
    ASSERT_TRUE(client.EndSend());
    ASSERT_TRUE(RunUntil([&] { return !received.empty() && !serverReceived.empty(); }));
    EXPECT_EQ(received[0], std::vector<uint8_t>{42});
    // WriteUShort puts the low byte first, so 0x0102 arrives as 02 01.
    EXPECT_EQ(serverReceived[0], (std::vector<uint8_t>{0x02, 0x01}));
  }
}

// The console says why, in the transport's words, whichever secure kind refused.
TEST_F(NetworkClientSocketTest, CertificateNotMatchingTheClientEndsTheAttempt) {
  // The host name is left out of the list of names and given only as the subject, which must not
  // be enough for a match.
  const test_support::TestPki nameOnlyInSubject = test_support::MakeTestPki({}, {"127.0.0.1"}, "eu1.vantrel.net");
  struct Case {
    const char* name;
    int32_t counter;
    const test_support::TestPki& served;
    bool otherAuthority;
    const char* commonName;
    const char* console;
  };
  const Case cases[] = {
      {"DTLS, unknown authority", 1, pki, true, "eu1.vantrel.net",
       "certificate refused: unable to get local issuer certificate"},
      {"DTLS, other name", 1, pki, false, "eu2.vantrel.net", "certificate refused: hostname mismatch"},
      {"DTLS, name only in the subject", 1, nameOnlyInSubject, false, "eu1.vantrel.net",
       "certificate refused: hostname mismatch"},
      {"secure WebSocket, unknown authority", 3, pki, true, "eu1.vantrel.net",
       "certificate refused: unable to get local issuer certificate"},
      {"secure WebSocket, other name", 3, pki, false, "eu2.vantrel.net", "certificate refused: hostname mismatch"},
      {"secure WebSocket, name only in the subject", 3, nameOnlyInSubject, false, "eu1.vantrel.net",
       "certificate refused: hostname mismatch"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serverConnection = {};
    // The same client serves all cases, so the reason and the console are cleared first; otherwise
    // the values checked below could stem from the case before.
    client.disconnectReason = 0;
    ClientCore::ClearConsoleMessages();
    ServerConfig::configData.serverCommonName = c.commonName;
    // With `otherAuthority` the client is given a CA that did not issue the served chain, while
    // the name still matches. The failure can then come only from the issuer.
    NetworkEncrpytion::ClientCA = c.otherAuthority ? c.served.otherCaPem : c.served.caPem;
    ClientStats::reconnectionAttempts = c.counter;
    client.Connect("127.0.0.1", StartServer(c.counter, &c.served));
    ASSERT_TRUE(RunUntil([&] { return !client.networkConnection.IsCreated(); }));
    EXPECT_EQ(client.disconnectReason, 6);  // AuthenticationFailure
    EXPECT_EQ(ClientCore::consoleText, c.console);
    // The refusal comes before the server has a connection to accept.
    EXPECT_FALSE(serverConnection.IsCreated());
  }
  EXPECT_EQ(analytics->Count("Success_DTLS") + analytics->Count("Success_WSS"), 0u);
}

}  // namespace
