/*
 * Checks which transport, port and address the network client picks and what it reports in chat,
 * console, log and analytics, without opening a socket. The fixture installs an interfaceFactory
 * that records each request as an Attempt and returns a SilentLink, so a connection stays pending
 * until its attempts run out. Tests set the static counter and configuration first, since Connect
 * reads them, and then compare the record with the client's own fields. Because that state is
 * static, tests that loop over cases set or clear what they compare.
 */
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "connection/NetworkClient.h"
#include "connection/NetworkClientFixture.h"
#include "platform/transport/Endpoint.h"

namespace {

using engine::transport::DatagramLink;
using engine::transport::Endpoint;
using engine::transport::InterfaceCounters;
using engine::transport::LinkEvent;
using engine::transport::LinkEventType;
using engine::transport::LinkId;
using engine::transport::NetworkInterface;
using engine::transport::NetworkPipeline;
using engine::transport::NetworkSettings;
using engine::transport::SecureClientSettings;

// What the client asked the factory for, and where the link was opened.
struct Attempt {
  TransportKind kind;
  NetworkSettings settings;
  SecureClientSettings secure;
  // Stays empty when the client gives up on an address or port before opening the link.
  std::vector<Endpoint> opened;
};

// A link to a server that never answers: opens at once, swallows everything.
class SilentLink final : public NetworkInterface {
 public:
  explicit SilentLink(Attempt& attempt) : attempt_(attempt) {}
  // Holds for the WebSocket kinds too, since the factory returns this link whatever kind is asked
  // for.
  bool isReliable() const override { return false; }
  size_t maxPayload() const override { return 1400; }
  bool Bind(const Endpoint&) override { return false; }
  bool Listen() override { return false; }
  Endpoint localEndpoint() const override { return {}; }
  // Notes the remote twice: in the attempt, for the test to read, and in opening_, for the next
  // Poll to report as opened.
  LinkId Open(const Endpoint& remote) override {
    attempt_.opened.push_back(remote);
    opening_.push_back(remote);
    return DatagramLink(remote);
  }
  void Close(LinkId) override {}
  // Claims success, so that the missing server shows up as silence and not as a send error.
  bool Send(LinkId, std::span<const uint8_t>) override { return true; }
  void Poll(std::vector<LinkEvent>& events) override {
    for (const Endpoint& remote : opening_) {
      events.push_back({LinkEventType::Opened, DatagramLink(remote), remote, {}, {}, false});
    }
    // Without this, each Poll would report the same link as opened again.
    opening_.clear();
  }
  InterfaceCounters counters() const override { return {}; }

 private:
  Attempt& attempt_;
  std::vector<Endpoint> opening_;
};

class NetworkClientTest : public network_client_test::NetworkClientFixture {
 protected:
  static constexpr const char* Server = "10.0.0.5";
  // The same address as Server in number form, high byte first: 10 is 0x0A and 5 is 0x05.
  static constexpr uint32_t ServerAddress = 0x0A000005u;
  // Each transport listens at this port plus its number, so the four use 7000 to 7003.
  static constexpr int32_t BasePort = 7000;

  void SetUp() override {
    NetworkClientFixture::SetUp();
    ServerConfig::configData.serverIP = Server;
    ServerConfig::configData.serverCommonName = "eu1.vantrel.net";
    NetworkClient::interfaceFactory = [this](TransportKind kind, const NetworkSettings& settings,
                                             const SecureClientSettings& secure, const engine::Clock*) {
      // The record goes in before the link is made, because the link keeps a reference to it and
      // writes its Open calls there.
      attempts.push_back({kind, settings, secure, {}});
      return std::make_unique<SilentLink>(attempts.back());
    };
  }

  static void SetTransports(bool plainUDP, bool encryptUDP, bool plainWS, bool encryptWS) {
    ConfigData& config = ServerConfig::configData;
    config.plainUDP = plainUDP;
    config.encryptUDP = encryptUDP;
    config.plainWS = plainWS;
    config.encryptWS = encryptWS;
  }

  // Returns the value of the first parameter of each ConnectionFailed event, in the order sent. An
  // event without parameters would throw at at(0).
  std::vector<std::string> FailureReasons() const {
    std::vector<std::string> reasons;
    for (const auto& event : analytics->events) {
      if (event.name == "ConnectionFailed") reasons.push_back(event.parameters.at(0).second);
    }
    return reasons;
  }

  std::deque<Attempt> attempts;  // stable addresses for the links that point into it
};

TEST_F(NetworkClientTest, TransportChoiceFollowsTheCounterAndTheEnabledTransports) {
  struct Case {
    const char* name;
    bool swarm;
    int32_t counter;
    bool plainUDP, encryptUDP, plainWS, encryptWS;
    // Connect moves the counter past transports that are switched off. Starting at 1 with only
    // plain UDP enabled, it skips 1, 2 and 3 and ends at 4, which means UDP on port 7000 again.
    int32_t counterAfter;
    TransportKind kind;
    const char* attemptName;
    const char* internalName;
    std::vector<std::string> chat;
  };
  const std::string fromHub = std::string("...from ") + RegionConfig::DefaultHomeServer;
  // A counter past 4 stays as it is and also gives plain UDP. In a swarm the counter is ignored: 2
  // still leads to UDP, even with plainUDP off, and nothing is written to chat. When the first
  // attempt is moved from 0 to 1, the server list lines are left out as well.
  const Case cases[] = {
      {"first attempt, all enabled",
       false,
       0,
       true,
       true,
       true,
       true,
       0,
       TransportKind::UDP,
       "UDP",
       "UDP",
       {"FAILED to fetch Server List", fromHub, "Connecting over UDP to 10.0.0.5:7000..."}},
      {"no DTLS: straight to WebSocket",
       false,
       1,
       true,
       false,
       true,
       true,
       2,
       TransportKind::WebSocket,
       "TCP",
       "TCP",
       {"Unable to reach server on Secure UDP.", "Connecting over TCP to 10.0.0.5:7002..."}},
      {"every later transport off: back to plain UDP",
       false,
       1,
       true,
       false,
       false,
       false,
       4,
       TransportKind::UDP,
       "UDP",
       "UDP",
       {"Unable to reach server on Secure UDP.", "Connecting over UDP to 10.0.0.5:7000..."}},
      {"no plain UDP: the first attempt is DTLS",
       false,
       0,
       false,
       true,
       true,
       true,
       1,
       TransportKind::DTLS,
       "Secure UDP",
       "DTLS",
       {"Connecting over Secure UDP to \neu1.vantrel.net => 10.0.0.5:7001..."}},
      {"secure WebSocket",
       false,
       3,
       true,
       true,
       true,
       true,
       3,
       TransportKind::SecureWebSocket,
       "Secure TCP",
       "WSS",
       {"Unable to reach server on Secure UDP.",
        "Connecting over Secure TCP to \neu1.vantrel.net => 10.0.0.5:7003..."}},
      {"past the last transport",
       false,
       5,
       true,
       true,
       true,
       true,
       5,
       TransportKind::UDP,
       "UDP",
       "UDP",
       {"Unable to reach server on Secure UDP.", "Connecting over UDP to 10.0.0.5:7000..."}},
      {"swarm: plain UDP, silently", true, 2, false, false, true, true, 2, TransportKind::UDP, "UDP", "UDP", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAll();
    // Has to follow ResetAll, so that the server address and the recording factory are in place
    // for this case.
    SetUp();
    attempts.clear();
    ClientCore::swarm = c.swarm;
    ClientStats::reconnectionAttempts = c.counter;
    SetTransports(c.plainUDP, c.encryptUDP, c.plainWS, c.encryptWS);

    NetworkClient client(&clock);
    // The attempt before this one, which the "Unable to reach" line and the analytics name.
    client.lastConnectionAttemptName = "Secure UDP";
    client.lastConnectionAttemptNameInternal = "DTLS";
    client.Connect(Server, BasePort);

    EXPECT_EQ(ClientStats::reconnectionAttempts, c.counterAfter);
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0].kind, c.kind);
    // The enum value doubles as the port offset: SecureWebSocket is 3, giving 7003.
    const auto port = static_cast<uint16_t>(BasePort + static_cast<int>(c.kind));
    EXPECT_EQ(client.port, port);
    EXPECT_EQ(client.address, Server);
    // Comparing the whole list also proves that the link was opened exactly once.
    EXPECT_EQ(attempts[0].opened, std::vector<Endpoint>{(Endpoint{ServerAddress, port})});
    EXPECT_EQ(client.lastConnectionAttemptName, c.attemptName);
    EXPECT_EQ(client.lastConnectionAttemptNameInternal, c.internalName);
    EXPECT_EQ(Chat(), c.chat);
    // Judged by the counter before Connect, not after. The case without plain UDP goes from 0 to 1
    // and must still not report a failure, since nothing was tried before it.
    const bool reconnect = c.counter > 0 && !c.swarm;
    EXPECT_EQ(FailureReasons(), reconnect ? std::vector<std::string>{"DTLS"} : std::vector<std::string>{});
    EXPECT_EQ(client.networkClientState(), NetworkClientState::TryingToConnect);
  }
}

TEST_F(NetworkClientTest, EachReconnectNamesThePreviousAttempt) {
  struct Step {
    TransportKind kind;
    const char* unableLine;  // null: none
  };
  const Step steps[] = {{TransportKind::UDP, nullptr},
                        {TransportKind::DTLS, "Unable to reach server on UDP."},
                        {TransportKind::WebSocket, "Unable to reach server on Secure UDP."},
                        {TransportKind::SecureWebSocket, "Unable to reach server on TCP."},
                        {TransportKind::UDP, "Unable to reach server on Secure TCP."}};
  // One client makes all five attempts, because the name of the previous attempt is kept in the
  // client.
  NetworkClient client(&clock);
  for (int counter = 0; counter < 5; ++counter) {
    SCOPED_TRACE(counter);
    // The "Unable to reach" line is expected first in chat, so lines of the previous attempt must
    // be gone.
    HUDUI::ClearChatMessages();
    ClientStats::reconnectionAttempts = counter;
    client.Connect(Server, BasePort);
    EXPECT_EQ(attempts.back().kind, steps[counter].kind);
    EXPECT_EQ(client.port, BasePort + static_cast<int>(steps[counter].kind));
    const bool unablePrinted = !Chat().empty() && Chat().front().starts_with("Unable");
    if (steps[counter].unableLine) {
      ASSERT_TRUE(unablePrinted);
      EXPECT_EQ(Chat().front(), steps[counter].unableLine);
    } else {
      EXPECT_FALSE(unablePrinted);
    }
  }
  // Five attempts give four failures, each named after the attempt before it. Analytics uses the
  // internal names, so "Secure UDP" in chat is "DTLS" here.
  EXPECT_EQ(FailureReasons(), (std::vector<std::string>{"UDP", "DTLS", "TCP", "WSS"}));
}

TEST_F(NetworkClientTest, SecureAttemptsVerifyTheServerAgainstTheClientCA) {
  struct Case {
    const char* commonName;
    int32_t counter;
    const char* progress;
    const char* serverName;
  };
  const Case cases[] = {
      {"eu1.vantrel.net", 1, "Connecting over Secure UDP to \neu1.vantrel.net => 10.0.0.5:7001...", "eu1.vantrel.net"},
      // Without a common name the certificate must carry the address.
      {"", 3, "Connecting over Secure TCP to \n10.0.0.5 => 10.0.0.5:7003...", "10.0.0.5"},
  };
  // The text only has to come through unchanged; SilentLink does no handshake that would parse it.
  NetworkEncrpytion::ClientCA = "-----BEGIN CERTIFICATE-----\ntest\n-----END CERTIFICATE-----";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    HUDUI::ClearChatMessages();
    log.Clear();
    ServerConfig::configData.serverCommonName = c.commonName;
    ClientStats::reconnectionAttempts = c.counter;
    NetworkClient client(&clock);
    client.Connect(Server, BasePort);
    EXPECT_EQ(Chat().back(), c.progress);
    EXPECT_EQ(attempts.back().secure.caPem, NetworkEncrpytion::ClientCA);
    EXPECT_EQ(attempts.back().secure.serverName, c.serverName);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "ClientCA: " + NetworkEncrpytion::ClientCA));
  }

  log.Clear();
  // Counter 2 picks the plain WebSocket, which must neither receive the CA nor log it.
  ClientStats::reconnectionAttempts = 2;
  NetworkClient plain(&clock);
  plain.Connect(Server, BasePort);
  EXPECT_TRUE(attempts.back().secure.caPem.empty());
  EXPECT_FALSE(log.Contains("ClientCA: "));
}

TEST_F(NetworkClientTest, FirstAttemptReportsTheServerListUnlessNoneWasFetchedForAServerGivenDirectly) {
  struct Case {
    bool hubList;
    bool serverGivenDirectly;
    std::vector<std::string> chat;
  };
  const std::string connecting = "Connecting over UDP to 10.0.0.5:7000...";
  // The list lines are dropped only when both conditions meet: no list was fetched and the server
  // was given directly. A fetched list is reported even for a server given directly.
  const Case cases[] = {
      {true, true, {"Last fetched Server List 88 secs ago", "...from http://10.1.1.1:7300", connecting}},
      {false, false, {"FAILED to fetch Server List", "...from http://10.1.1.1:7300", connecting}},
      // Nothing was fetched, and the home hub was never contacted.
      {false, true, {connecting}},
  };
  RegionConfig::lastDownloadTime = 12.5f;
  RegionConfig::homeServer = "http://10.1.1.1:7300";
  clock.Set(100.9);  // 88.4 s later: whole seconds
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hubList ? "hub list" : "no hub list") + (c.serverGivenDirectly ? ", direct" : ""));
    HUDUI::ClearChatMessages();
    RegionConfig::hasEverDownloaded = c.hubList;
    NetworkClient client(&clock);
    client.serverGivenDirectly = c.serverGivenDirectly;
    client.Connect(Server, BasePort);
    EXPECT_EQ(Chat(), c.chat);
  }
}

TEST_F(NetworkClientTest, EmptyAddressGoesToLoopback) {
  // Covers one datagram transport and one WebSocket, on ports 7000 and 7002.
  for (const int32_t counter : {0, 2}) {
    ClientStats::reconnectionAttempts = counter;
    NetworkClient client(&clock);
    client.Connect("", BasePort);
    EXPECT_EQ(attempts.back().opened, std::vector<Endpoint>{Endpoint::Loopback(client.port)});
    EXPECT_EQ(client.networkClientState(), NetworkClientState::TryingToConnect);
  }
}

TEST_F(NetworkClientTest, UnusableAddressOrPortFailsTheAttemptWithoutConnecting) {
  struct Case {
    const char* address;
    int32_t basePort;
    int32_t counter;
  };
  // The port is checked after the transport's offset is added: 65534 is valid by itself, but 65534
  // + 2 is not.
  const Case cases[] = {
      {"eu1.vantrel.net", BasePort, 0},  // names are never resolved
      {"10.0.0", BasePort, 0},
      {Server, 65534, 2},  // the WebSocket port would be 65536
      {Server, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    log.Clear();
    ClientStats::reconnectionAttempts = c.counter;
    NetworkClient client(&clock);
    client.Connect(c.address, c.basePort);
    // The interface was already requested at this point, so there is a record to read; what must
    // not happen is the Open call.
    EXPECT_TRUE(attempts.back().opened.empty());
    EXPECT_FALSE(client.networkConnection.IsCreated());
    EXPECT_EQ(client.networkClientState(), NetworkClientState::Disconnected);
    EXPECT_EQ(client.disconnectReason, 9);  // HostNotFound
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "NetworkClient: "), 1u);
    // Frames go on after a failed attempt, so Update has to cope with having no connection.
    client.Update();
  }
}

TEST_F(NetworkClientTest, ConnectUsesTheFixedSettingsAndClearsTheCallback) {
  NetworkClient client(&clock);
  int calls = 0;
  // Handlers added before Connect are dropped by it, so a caller must attach its own after each
  // Connect.
  client.dataReceivedCallback.Add([&] { ++calls; });
  client.Connect(Server, BasePort);
  EXPECT_FALSE(client.dataReceivedCallback);

  const NetworkSettings& s = attempts.back().settings;
  // With the ten attempts below, an unanswered connection is given up after about 10 s.
  EXPECT_EQ(s.connectTimeoutMS, 1000);
  EXPECT_EQ(s.maxConnectAttempts, 10);
  EXPECT_EQ(s.disconnectTimeoutMS, 30000);
  EXPECT_EQ(s.heartbeatTimeoutMS, 30000);
  EXPECT_EQ(s.reconnectionTimeoutMS, 2000);
  EXPECT_EQ(s.maxFrameTimeMS, 0);
  EXPECT_EQ(s.fixedFrameTimeMS, 0);
  EXPECT_EQ(s.receiveQueueCapacity, 1024);
  EXPECT_EQ(s.sendQueueCapacity, 512);
  EXPECT_EQ(s.maxMessageSize, 1400);
  EXPECT_FALSE(s.pathMtuDiscovery);
  EXPECT_EQ(s.reliableWindowSize, 32);
  EXPECT_EQ(s.minimumResendTimeMS, 64);
  EXPECT_EQ(s.maximumResendTimeMS, 200);
  EXPECT_EQ(s.fragmentationPayloadCapacity, 16389);
  // Pipeline ids follow the order of creation, so a server has to create its pipelines in this
  // same order: handshake first, then reliable.
  EXPECT_EQ(client.pipelineHandshake, NetworkPipeline{1});
  EXPECT_EQ(client.pipelineReliable, NetworkPipeline{2});
}

TEST_F(NetworkClientTest, UnansweredAttemptsEndWithMaxConnectionAttempts) {
  NetworkClient client(&clock);
  EXPECT_EQ(client.networkClientState(), NetworkClientState::Disconnected);  // nothing yet
  client.Connect(Server, BasePort);
  // 200 frames of 0.1 s make 20 s, twice what ten attempts of 1000 ms need. The loop should
  // therefore end because the connection is gone, not at the frame limit.
  for (int frame = 0; frame < 200 && client.networkConnection.IsCreated(); ++frame) {
    EXPECT_EQ(client.networkClientState(), NetworkClientState::TryingToConnect);
    client.Update();
    clock.Advance(0.1);
  }
  EXPECT_FALSE(client.networkConnection.IsCreated());
  EXPECT_EQ(client.disconnectReason, 2);
  EXPECT_EQ(client.networkClientState(), NetworkClientState::Disconnected);
  EXPECT_EQ(analytics->Count("Success_UDP"), 0u);

  client.OnDestroy();
  // The state must still be readable without a driver, as the next line checks.
  EXPECT_EQ(client.networkDriver, nullptr);
  EXPECT_EQ(client.networkClientState(), NetworkClientState::Disconnected);
}

TEST_F(NetworkClientTest, SendFailuresPrintTheStatusAndCountNothing) {
  NetworkClient client(&clock);
  // No driver yet.
  EXPECT_FALSE(client.BeginSend(NetworkPipeline::Null()));
  // The writer takes no bytes unless a BeginSend has succeeded.
  EXPECT_FALSE(client.writer.WriteByte(1));
  EXPECT_FALSE(client.EndSend());
  EXPECT_TRUE(ClientCore::consoleText.find("BeginSend error code NetworkIdMismatch") != std::string::npos);
  EXPECT_TRUE(ClientCore::consoleText.find("EndSend error code NetworkSendHandleInvalid") != std::string::npos);

  // Still connecting.
  ClientCore::ClearConsoleMessages();
  // No Update runs after this, so the connection is still being set up when the sends are tried.
  client.Connect(Server, BasePort);
  EXPECT_FALSE(client.BeginSend(NetworkPipeline::Null()));
  EXPECT_FALSE(client.EndSend());
  // Compares the whole console text, so each failed call must print exactly one line, in call
  // order.
  EXPECT_EQ(ClientCore::consoleText,
            "BeginSend error code NetworkStateMismatch\nEndSend error code NetworkSendHandleInvalid");
  EXPECT_EQ(ClientStats::bytesTotalClientSent, 0);
}

}  // namespace
