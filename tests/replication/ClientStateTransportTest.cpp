// The hello and the state packet over a connected network client on the in-memory network: what the
// server receives is exactly what the packet writers produce.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "connection/IPAddressExtensions.h"
#include "connection/NetworkClient.h"
#include "connection/NetworkClientFixture.h"
#include "events/EventWorldSize.h"
#include "platform/transport/InMemoryNetwork.h"
#include "platform/transport/NetworkDriver.h"
#include "replication/ClientState.h"

using namespace VantrelSync;

namespace {

using engine::transport::InMemoryNetwork;
using engine::transport::NetworkConnection;
using engine::transport::NetworkDriver;
using engine::transport::NetworkEvent;
using engine::transport::PipelineStage;
using Bytes = std::vector<uint8_t>;

// Joins a server driver and a NetworkClient over one in-memory network and one clock, so time
// moves only when a test pumps. SetUp ends with a connected client; the payloads the server gets
// are collected in serverReceived.
class ClientStateTransportTest : public network_client_test::NetworkClientFixture {
 protected:
  static constexpr int32_t BasePort = 7100;
  static constexpr double Frame = 1.0 / 60.0;
  // Far more frames than a connection or a delivery needs on a loss-free in-memory wire.
  static constexpr int MaxFrames = 300;

  ClientStateTransportTest() {
    ClientState::ResetStatics();
    EventWorldSize::ResetStatics();
  }
  ~ClientStateTransportTest() override {
    ClientState::ResetStatics();
    EventWorldSize::ResetStatics();
  }

  void SetUp() override {
    NetworkClientFixture::SetUp();
    network = std::make_unique<InMemoryNetwork>(&clock, InMemoryNetwork::Options{});
    server = std::make_unique<NetworkDriver>(network->CreateInterface(), NetworkClient::FixedSettings(), &clock);
    server->CreatePipeline({PipelineStage::Fragmentation, PipelineStage::ReliableSequenced});
    server->CreatePipeline({PipelineStage::ReliableSequenced});
    ASSERT_EQ(server->Bind({0, static_cast<uint16_t>(BasePort)}), 0);
    ASSERT_EQ(server->Listen(), 0);
    // Set before Connect, so that the client's link is made on the same network as the server. The
    // lambda holds this and is valid only as long as the fixture.
    NetworkClient::interfaceFactory = [this](TransportKind, const auto&, const auto&, const engine::Clock*) {
      return network->CreateInterface();
    };
    client.Connect(IPAddressExtensions::ToString(server->localEndpoint().address), BasePort);
    ASSERT_TRUE(PumpUntil([this] { return client.networkClientState() == NetworkClientState::Connected; }));
  }

  // The clock moves in PumpServer, so a full frame advances it once, and the client updates at the
  // new time.
  void Pump() {
    PumpServer();
    client.Update();
  }
  // The server alone: only what the client has already handed to its link arrives.
  void PumpServer() {
    clock.Advance(Frame);
    server->Update();
    while (server->Accept().IsCreated()) {
    }
    std::span<const uint8_t> data;
    NetworkConnection from;
    // Empties the event queue and keeps only data events. data is a view filled by PopEvent, so
    // its bytes are copied before the next call.
    for (NetworkEvent event = server->PopEvent(from, data); event != NetworkEvent::Empty;
         event = server->PopEvent(from, data)) {
      if (event == NetworkEvent::Data) serverReceived.emplace_back(data.begin(), data.end());
    }
  }
  // done is checked before the first frame and once more after the last, so a condition that
  // already holds costs no time. The limit of 300 frames is 5 seconds of simulated time.
  bool PumpUntil(const std::function<bool()>& done) {
    for (int frame = 0; frame < MaxFrames && !done(); ++frame) Pump();
    return done();
  }

  // The order matters at the end of a test: client is destroyed first, then server, then the
  // network that made their interfaces.
  std::unique_ptr<InMemoryNetwork> network;
  std::unique_ptr<NetworkDriver> server;
  std::vector<Bytes> serverReceived;
  NetworkClient client{&clock};
};

// One state sends through the client, an equal one writes into local buffers. Both need the same
// nickname and round trip, and the expected hello takes its parameters from the same client,
// because these values end up in the bytes.
TEST_F(ClientStateTransportTest, ServerReceivesWhatTheWritersProduce) {
  ClientState sent;
  ClientState expected;
  sent.nickName = expected.nickName = "Ann";
  sent.clientRoundTripTime = expected.clientRoundTripTime = 0.05f;

  sent.OnClientSendHello(client);
  std::array<uint8_t, 1024> buffer{};
  PacketWriter hello(buffer);
  expected.WriteHello(hello, expected.GenerateHelloParameters(client));

  sent.OnClientSendState(client);
  EXPECT_GE(ClientStats::timeNetSend, 0.0f);
  std::array<uint8_t, 64> stateBuffer{};
  PacketWriter state(stateBuffer);
  expected.WriteState(state, false);

  ASSERT_TRUE(PumpUntil([this] { return serverReceived.size() == 2; }));
  EXPECT_EQ(serverReceived[0], Bytes(hello.Written().begin(), hello.Written().end()));
  EXPECT_EQ(serverReceived[1], Bytes(state.Written().begin(), state.Written().end()));
  EXPECT_EQ(sent.packetNumber, 1);
  EXPECT_EQ(ClientStats::bytesTotalClientSent, static_cast<int64_t>(hello.Length() + state.Length()));
}

// Only the server is pumped for five frames, so client.Update() cannot push anything out. Outside
// swarm mode the packet arrives all the same; in swarm mode it waits until the full Pump updates
// the client.
TEST_F(ClientStateTransportTest, StatePacketIsFlushedAtOnceOutsideSwarmMode) {
  for (const bool swarm : {false, true}) {
    ClientCore::swarm = swarm;
    serverReceived.clear();
    ClientState sent;
    sent.OnClientSendState(client);
    for (int frame = 0; frame < 5; ++frame) PumpServer();
    EXPECT_EQ(serverReceived.size(), swarm ? 0u : 1u) << "swarm " << swarm;
    ASSERT_TRUE(PumpUntil([this] { return !serverReceived.empty(); }));
  }
}

}  // namespace
