// The network client against a server-side driver over the in-memory network.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connection/IPAddressExtensions.h"
#include "connection/NetworkClient.h"
#include "connection/NetworkClientFixture.h"
#include "platform/transport/InMemoryNetwork.h"
#include "platform/transport/NetworkDriver.h"

namespace {

using engine::transport::Endpoint;
using engine::transport::InMemoryNetwork;
using engine::transport::NetworkConnection;
using engine::transport::NetworkDriver;
using engine::transport::NetworkEvent;
using engine::transport::NetworkPipeline;
using engine::transport::PipelineStage;

// Joins a real client and a real server driver through one in-memory network and one manual clock.
// A test calls StartServer first, which also installs the interface factory, then ConnectClient,
// and then advances both ends with Pump or PumpUntil.
class NetworkClientExchangeTest : public network_client_test::NetworkClientFixture {
 protected:
  static constexpr int32_t BasePort = 7000;
  static constexpr double Frame = 1.0 / 60.0;
  // Far more frames than a connection or a delivery needs on a loss-free in-memory wire.
  static constexpr int MaxFrames = 300;

  // A server for the transport that `counter` picks, bound at `address` (0: its own address).
  void StartServer(int32_t counter, uint32_t address = 0) {
    // The client reads this counter in Connect to pick its transport, so server and client agree
    // only while it keeps the value set here.
    ClientStats::reconnectionAttempts = counter;
    const bool webSocket = counter == 2;
    InMemoryNetwork::Options options;
    // A WebSocket client expects a byte stream below it, the UDP client separate datagrams, so the
    // network's mode has to follow the transport.
    options.mode = webSocket ? InMemoryNetwork::Mode::Stream : InMemoryNetwork::Mode::Datagram;
    network = std::make_unique<InMemoryNetwork>(&clock, options);
    server = std::make_unique<NetworkDriver>(network->CreateInterface(), NetworkClient::FixedSettings(), &clock);
    if (webSocket) {
      // Pipelines are matched by creation order and stages. The client creates handshake first and
      // reliable second, so the server must do the same. The stream needs no ReliableSequenced
      // stage because it already delivers in order.
      serverHandshake = server->CreatePipeline({PipelineStage::Fragmentation});
      serverReliable = server->CreatePipeline({});
    } else {
      serverHandshake = server->CreatePipeline({PipelineStage::Fragmentation, PipelineStage::ReliableSequenced});
      serverReliable = server->CreatePipeline({PipelineStage::ReliableSequenced});
    }
    // The client adds the transport's number to its base port, so counter 2 makes the server
    // listen on 7002.
    ASSERT_EQ(server->Bind({address, static_cast<uint16_t>(BasePort + counter)}), 0);
    ASSERT_EQ(server->Listen(), 0);
    // Must be in place before Connect, which asks the factory for its link. The requested kind is
    // ignored because StartServer has already chosen the matching mode.
    NetworkClient::interfaceFactory = [this](TransportKind, const auto&, const auto&, const engine::Clock*) {
      return network->CreateInterface();
    };
  }

  std::string ServerAddress() const { return IPAddressExtensions::ToString(server->localEndpoint().address); }

  // One frame on both ends; the server keeps what it receives.
  void Pump() {
    clock.Advance(Frame);
    server->Update();
    for (NetworkConnection accepted = server->Accept(); accepted.IsCreated(); accepted = server->Accept()) {
      serverConnection = accepted;
    }
    std::span<const uint8_t> data;
    NetworkConnection from;
    for (NetworkEvent event = server->PopEvent(from, data); event != NetworkEvent::Empty;
         event = server->PopEvent(from, data)) {
      // The bytes are copied because the span only refers to the driver's memory. Events other
      // than Data are dropped here; new connections come from Accept above.
      if (event == NetworkEvent::Data) serverReceived.emplace_back(data.begin(), data.end());
    }
    client.Update();
  }
  bool PumpUntil(const std::function<bool()>& done) {
    // The condition is tested before each frame, so one that already holds runs no frame at all.
    for (int frame = 0; frame < MaxFrames && !done(); ++frame) Pump();
    return done();
  }
  void ConnectClient(const std::string& address) {
    client.Connect(address, BasePort);
    // Connect clears the callback list, so the recording handler can only be added after it.
    client.dataReceivedCallback.Add([this] {
      received.emplace_back(client.reader.Length());
      client.reader.ReadBytes(received.back());
    });
    ASSERT_TRUE(PumpUntil([this] { return client.networkClientState() == NetworkClientState::Connected; }));
    // The client can report Connected before the server has accepted, and ServerSends needs the
    // accepted connection, hence a second wait.
    ASSERT_TRUE(PumpUntil([this] { return serverConnection.IsCreated(); }));
  }
  // Fills a buffer lent by the server driver. The length must be set before EndSend, which returns
  // the number of payload bytes sent.
  void ServerSends(NetworkPipeline pipeline, const std::vector<uint8_t>& message) {
    engine::transport::SendBuffer buffer;
    ASSERT_EQ(server->BeginSend(pipeline, serverConnection, buffer), 0);
    ASSERT_GE(buffer.data.size(), message.size());
    std::copy(message.begin(), message.end(), buffer.data.begin());
    buffer.length = message.size();
    ASSERT_EQ(server->EndSend(buffer), static_cast<int>(message.size()));
  }

  std::unique_ptr<InMemoryNetwork> network;
  std::unique_ptr<NetworkDriver> server;
  NetworkPipeline serverHandshake;
  NetworkPipeline serverReliable;
  NetworkConnection serverConnection;
  std::vector<std::vector<uint8_t>> serverReceived;
  // Declared after the server and the network, so at the end of a test the client is destroyed
  // before both.
  NetworkClient client{&clock};
  std::vector<std::vector<uint8_t>> received;
};

TEST_F(NetworkClientExchangeTest, MessagesTravelBothWaysOnEveryPipeline) {
  struct Case {
    int32_t counter;
    const char* success;
  };
  for (const Case c : {Case{0, "Success_UDP"}, Case{2, "Success_TCP"}}) {
    SCOPED_TRACE(c.success);
    // Without this, ConnectClient's second wait would be met at once by the connection of the
    // previous case.
    serverConnection = {};
    received.clear();
    serverReceived.clear();
    ClientStats::bytesTotalClientSent = 0;
    StartServer(c.counter);
    ConnectClient(ServerAddress());
    EXPECT_EQ(analytics->Count(c.success), 1u);

    // Larger than one packet: only a matching fragmentation pipeline puts it back together.
    std::vector<uint8_t> large(5000);
    // The pattern runs through 256 different values before it repeats, for example byte 37 is 259
    // - 256 = 3, so swapped or missing fragments would show up in the comparison.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7);
    ServerSends(serverHandshake, large);
    ServerSends(serverReliable, {1, 2, 3});
    ServerSends(NetworkPipeline::Null(), {4});
    ASSERT_TRUE(PumpUntil([this] { return received.size() == 3; }));
    EXPECT_EQ(received[0], large);
    EXPECT_EQ(received[1], (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(received[2], (std::vector<uint8_t>{4}));
    EXPECT_FALSE(client.reader.IsCreated());  // only valid inside the callback

    ASSERT_TRUE(client.BeginSend(NetworkPipeline::Null()));
    EXPECT_TRUE(client.writer.WriteUInt(0xA1B2C3D4u));
    EXPECT_TRUE(client.EndSend());
    ASSERT_TRUE(client.BeginSend(NetworkPipeline::Null()));
    EXPECT_TRUE(client.writer.WriteByte(9));
    EXPECT_TRUE(client.EndSend());
    // Four bytes from WriteUInt plus one from WriteByte; headers are not counted.
    EXPECT_EQ(ClientStats::bytesTotalClientSent, 5);
    EXPECT_EQ(client.writer.Capacity(), 0u);  // reset after the send
    ASSERT_TRUE(PumpUntil([this] { return serverReceived.size() == 2; }));
    // The writer puts the lowest byte first, so 0xA1B2C3D4 starts with 0xD4.
    EXPECT_EQ(serverReceived[0], (std::vector<uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(serverReceived[1], (std::vector<uint8_t>{9}));
  }
}

TEST_F(NetworkClientExchangeTest, EmptyAddressReachesAServerOnLoopback) {
  StartServer(0, Endpoint::Loopback(0).address);  // nobody listens anywhere else
  ConnectClient("");
}

TEST_F(NetworkClientExchangeTest, ServerClosingTheConnectionStoresTheReason) {
  StartServer(0);
  ConnectClient(ServerAddress());
  server->Disconnect(serverConnection);
  std::vector<NetworkClientState> seen;
  // Records the state on each check up to the one where the connection is gone, so that a passing
  // intermediate state would be noticed below.
  ASSERT_TRUE(PumpUntil([&] {
    seen.push_back(client.networkClientState());
    return !client.networkConnection.IsCreated();
  }));
  EXPECT_EQ(client.disconnectReason, 3);  // ClosedByRemote
  EXPECT_EQ(client.networkClientState(), NetworkClientState::Disconnected);
  // TryingToDisconnect must not appear when the close comes from the server.
  for (const NetworkClientState state : seen) EXPECT_NE(state, NetworkClientState::TryingToDisconnect);
  EXPECT_FALSE(client.BeginSend(NetworkPipeline::Null()));
  EXPECT_TRUE(ClientCore::consoleText.find("BeginSend error code NetworkIdMismatch") != std::string::npos);
}

TEST_F(NetworkClientExchangeTest, HandlerMayReconnectOrDestroyInsideThePump) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "reconnect");
    serverConnection = {};
    StartServer(0);
    ConnectClient(ServerAddress());
    int calls = 0;
    // Runs after the recording handler that ConnectClient added, since handlers are called in the
    // order they were attached.
    client.dataReceivedCallback.Add([&] {
      ++calls;
      if (destroy) {
        client.OnDestroy();
      } else {
        client.Connect(ServerAddress(), BasePort);
      }
    });
    ServerSends(serverReliable, {1});
    // The second message gives the pump something left to deliver after the handler has replaced
    // or destroyed the driver it came from.
    ServerSends(serverReliable, {2});
    ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
    // One more frame, in which a leftover message would raise the call count to 2. It is too short
    // for the new attempt to finish connecting, which is why TryingToConnect is still expected
    // below.
    Pump();
    EXPECT_EQ(calls, 1);  // the old driver's second message is gone with it
    EXPECT_EQ(client.networkDriver == nullptr, destroy);
    EXPECT_EQ(client.networkClientState(),
              destroy ? NetworkClientState::Disconnected : NetworkClientState::TryingToConnect);
  }
}

}  // namespace
