// Connection set-up, goodbyes, time-outs and heartbeats of the driver on the in-memory network.

#include <gtest/gtest.h>

#include <string>

#include "platform/transport/PacketFormat.h"
#include "support/TransportFixture.h"

namespace engine::transport {
namespace {

using test_support::StandardPipelines;
using test_support::TransportTest;
using Mode = InMemoryNetwork::Mode;

constexpr uint8_t kRequest = static_cast<uint8_t>(PacketKind::ConnectRequest);

// Runs each TEST_P below over datagrams and over streams, so these tests must not rely on what
// just one of the modes does. The TransportTest cases further down bypass this fixture and its
// mode parameter.
class DriverConnectionTest : public TransportTest, public ::testing::WithParamInterface<Mode> {
 protected:
  // The network has to be chosen before peers are added, and the constructor runs before the test
  // body; gtest already provides GetParam here.
  DriverConnectionTest() { UseNetwork({GetParam(), 1472, 1}); }
};

TEST_P(DriverConnectionTest, ConnectsExchangesOnEveryPipelineAndSaysGoodbye) {
  AddServer();
  auto& client = AddClient();
  const NetworkConnection connection = ConnectClient(client);
  ASSERT_EQ(client.Count(NetworkEvent::Connect), 1u);
  ASSERT_EQ(server->accepted.size(), 1u);
  const NetworkConnection remote = server->accepted[0];
  EXPECT_EQ(server->driver->RemoteEndpoint(remote), client.driver->localEndpoint());

  // Each pipeline is used once per direction, so waiting for a message count of 1 is enough. The
  // sizes and pattern seeds depend on the pipeline, which exposes a message that turns up on the
  // wrong one.
  for (const uint8_t pipeline : {StandardPipelines::kUnpipelined, StandardPipelines::kFragmentedReliable,
                                 StandardPipelines::kReliable, StandardPipelines::kFragmented}) {
    const auto request = Pattern(100 + pipeline, pipeline);
    const auto reply = Pattern(200 + pipeline, pipeline + 100u);
    EXPECT_EQ(Send(client, pipeline, connection, request), static_cast<int>(request.size()));
    ASSERT_TRUE(RunUntil([&] { return server->Messages(pipeline).size() == 1; })) << int{pipeline};
    EXPECT_EQ(server->Messages(pipeline)[0], request);
    EXPECT_EQ(server->events.back().connection, remote);
    EXPECT_EQ(Send(*server, pipeline, remote, reply), static_cast<int>(reply.size()));
    ASSERT_TRUE(RunUntil([&] { return client.Messages(pipeline).size() == 1; })) << int{pipeline};
    EXPECT_EQ(client.Messages(pipeline)[0], reply);
  }

  // The caller's own state changes at once, while the other side learns of the goodbye from the
  // network and needs the RunUntil below.
  EXPECT_EQ(client.driver->Disconnect(connection), 0);
  EXPECT_EQ(client.driver->GetConnectionState(connection), ConnectionState::Disconnected);
  ASSERT_TRUE(RunUntil([&] { return server->DisconnectReason().has_value(); }));
  EXPECT_EQ(*server->DisconnectReason(), static_cast<uint8_t>(DisconnectReason::ClosedByRemote));
  EXPECT_EQ(server->driver->GetConnectionState(remote), ConnectionState::Disconnected);
  // An absent event can only be shown by giving it time to appear, hence the extra steps before
  // counting.
  Step(10);
  EXPECT_EQ(client.Count(NetworkEvent::Disconnect), 0u);  // a local goodbye raises no event here
}

TEST_P(DriverConnectionTest, ServerGoodbyeReachesTheClientAsClosedByRemote) {
  AddServer();
  auto& client = AddClient();
  const NetworkConnection connection = ConnectClient(client);
  EXPECT_EQ(server->driver->Disconnect(server->accepted[0]), 0);
  ASSERT_TRUE(RunUntil([&] { return client.DisconnectReason().has_value(); }));
  EXPECT_EQ(*client.DisconnectReason(), static_cast<uint8_t>(DisconnectReason::ClosedByRemote));
  EXPECT_EQ(client.driver->GetConnectionState(connection), ConnectionState::Disconnected);
}

TEST_P(DriverConnectionTest, SilentPeerTimesOutOnEitherSide) {
  for (const bool serverGoesSilent : {true, false}) {
    // Drops the pair of the previous pass, so that server and client refer to fresh peers whose
    // connection has not ended.
    peers.clear();
    AddServer();
    auto& client = AddClient();
    ConnectClient(client);
    auto& silent = serverGoesSilent ? *server : client;
    auto& listener = serverGoesSilent ? client : *server;
    // A frozen peer is no longer updated and so says no goodbye either; the listener can tell its
    // end from the silence alone.
    silent.frozen = true;
    // 400 steps of 0.1 s allow 40 s of clock time, which must stay above the disconnect time-out.
    ASSERT_TRUE(RunUntil([&] { return listener.DisconnectReason().has_value(); }, 400, 0.1));
    EXPECT_EQ(*listener.DisconnectReason(), static_cast<uint8_t>(DisconnectReason::Timeout)) << serverGoesSilent;
  }
}

// Nothing sent by the application for three disconnect time-outs, with the heartbeat time-out equal to
// the disconnect time-out: heartbeats alone must keep both ends connected.
TEST_P(DriverConnectionTest, HeartbeatsKeepAnIdleConnectionAlive) {
  // Guards the premise of the test: were the heartbeat time-out shorter, the tight case would no
  // longer be covered.
  ASSERT_EQ(settings.heartbeatTimeoutMS, settings.disconnectTimeoutMS);
  AddServer();
  auto& client = AddClient();
  const NetworkConnection connection = ConnectClient(client);
  // Steps of 100 ms: a time-out of T ms gives 3T / 100 steps, which is 3T ms on the clock.
  Step(3 * settings.disconnectTimeoutMS / 100, 0.1);
  EXPECT_EQ(client.driver->GetConnectionState(connection), ConnectionState::Connected);
  EXPECT_EQ(server->driver->GetConnectionState(server->accepted[0]), ConnectionState::Connected);
  EXPECT_EQ(client.Count(NetworkEvent::Disconnect) + server->Count(NetworkEvent::Disconnect), 0u);
  EXPECT_GE(SentFrom(client.driver->localEndpoint(), static_cast<uint8_t>(PacketKind::Heartbeat)).size(), 3u);
}

// TEST_P bodies run only through these instantiations; a further mode needs a line of its own.
INSTANTIATE_TEST_SUITE_P(Datagram, DriverConnectionTest, ::testing::Values(Mode::Datagram));
INSTANTIATE_TEST_SUITE_P(Stream, DriverConnectionTest, ::testing::Values(Mode::Stream));

// Every attempt unanswered or refused: after the tenth the reason is always MaxConnectionAttempts.
TEST_F(TransportTest, ConnectAttemptsRunOutWithMaxConnectionAttempts) {
  struct Case {
    const char* what;
    Mode mode;
    bool serverBound;  // bound but never updated: silent; unbound: unreachable or refused
    // Off for the refused stream, where no link opens that could carry a request, so there is no
    // packet count to compare.
    bool countRequests;
  };
  const Case cases[] = {
      {"silent datagram server", Mode::Datagram, true, true},
      {"unreachable datagram port", Mode::Datagram, false, true},
      {"silent stream server", Mode::Stream, true, true},
      {"refused stream connect", Mode::Stream, false, false},
  };
  for (const auto& c : cases) {
    // The peers go before the network they were using is replaced. Clearing sent keeps the
    // requests of the previous case out of the count below.
    peers.clear();
    sent.clear();
    UseNetwork({c.mode, 1472, 1});
    // Nothing is bound here, so this target stands for the unreachable and refused cases unless a
    // server replaces it.
    Endpoint target{0x0A0000FEu, 4000};
    if (c.serverBound) {
      // Frozen before the first step, so the server does not answer a single request although its
      // endpoint exists.
      AddServer().frozen = true;
      target = server->driver->localEndpoint();
    }
    auto& client = AddClient();
    const NetworkConnection connection = client.driver->Connect(target);
    // Connect returns a handle in the Connecting state even for a dead target; the failure comes
    // later as a Disconnect event.
    EXPECT_EQ(client.driver->GetConnectionState(connection), ConnectionState::Connecting);
    // Ten attempts have to time out one after another, which needs a far larger step limit than a
    // normal connect.
    ASSERT_TRUE(RunUntil([&] { return client.DisconnectReason().has_value(); }, 3000)) << c.what;
    EXPECT_EQ(*client.DisconnectReason(), static_cast<uint8_t>(DisconnectReason::MaxConnectionAttempts)) << c.what;
    EXPECT_EQ(client.Count(NetworkEvent::Connect), 0u) << c.what;
    if (c.countRequests) {
      // Exactly ten, the first request included: fewer would mean giving up early, more would mean
      // a try after the limit.
      EXPECT_EQ(SentFrom(client.driver->localEndpoint(), kRequest).size(), 10u) << c.what;
    }
  }
}

TEST_F(TransportTest, ConnectToAnUnusableAddressFailsWithHostNotFound) {
  auto& client = AddClient();
  // The first target has a port but no address, the second an address but no port; either gap
  // makes it unusable.
  for (const Endpoint target : {Endpoint{0, 7777}, Endpoint::Loopback(0)}) {
    // One client serves both targets, so the reason left by the first must go before the second is
    // checked.
    client.events.clear();
    const NetworkConnection connection = client.driver->Connect(target);
    // A single step is enough, because such a target fails without going through the connection
    // attempts.
    Step();
    // Compares the optional itself, so a missing event fails the check instead of dereferencing an
    // empty value.
    EXPECT_EQ(client.DisconnectReason(), static_cast<uint8_t>(DisconnectReason::HostNotFound)) << target.ToString();
    EXPECT_EQ(client.driver->GetConnectionState(connection), ConnectionState::Disconnected);
  }
}

TEST_F(TransportTest, LostSetUpPacketsAreRetriedUntilConnected) {
  // 40% of the packets are lost in both directions and the rest take 20 ms.
  network->SetConditions({0.4, 0, 0, 0, 20, 0});
  AddServer();
  auto& client = AddClient();
  const NetworkConnection connection = client.driver->Connect(server->driver->localEndpoint());
  // Waits for the end of Connecting rather than for success, so that a failed connect shows up in
  // the next line and not as a used-up step limit.
  ASSERT_TRUE(RunUntil([&] { return client.driver->GetConnectionState(connection) != ConnectionState::Connecting; }));
  EXPECT_EQ(client.driver->GetConnectionState(connection), ConnectionState::Connected);
  // The client's confirmation may be lost too; it is repeated, so the server has the client within
  // a few connect time-outs even though the application sends nothing.
  ASSERT_TRUE(RunUntil([&] { return !server->accepted.empty(); }, 500));
  // Leaves time for repeated requests still under way, which could otherwise create a second
  // connection unnoticed.
  Step(200);
  EXPECT_EQ(server->accepted.size(), 1u);  // repeated requests of one session make one connection
}

TEST_F(TransportTest, HandlesOfEndedConnectionsStaySafe) {
  AddServer();
  auto& client = AddClient();
  const NetworkConnection first = ConnectClient(client);
  ASSERT_EQ(client.driver->Disconnect(first), 0);
  // The client is free to reuse the slot at once, since its own Disconnect took effect without
  // waiting for the server.
  const NetworkConnection second = ConnectClient(client);
  EXPECT_EQ(second.index, first.index);  // the slot is reused under a new version
  EXPECT_NE(second, first);
  EXPECT_EQ(client.driver->GetConnectionState(first), ConnectionState::Disconnected);
  // The stale handle names the same slot as the live connection. If just the index were compared,
  // this call would end the second connection, which the state check after it rules out.
  EXPECT_EQ(client.driver->Disconnect(first), static_cast<int>(StatusCode::NetworkIdMismatch));
  EXPECT_EQ(client.driver->GetConnectionState(second), ConnectionState::Connected);
  EXPECT_EQ(Send(client, StandardPipelines::kUnpipelined, first, Pattern(4, 1)),
            static_cast<int>(StatusCode::NetworkIdMismatch));
}

}  // namespace
}  // namespace engine::transport
