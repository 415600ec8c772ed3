// How events travel between the client and a server over a network that loses, duplicates and reorders
// datagrams: the client's own network client, client state and receiver against a bare server driver on
// the in-memory network, on a manual clock.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "connection/IPAddressExtensions.h"
#include "connection/NetworkClient.h"
#include "events/EventChatMessage.h"
#include "events/EventRegistration.h"
#include "events/EventType.h"
#include "platform/components/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/InMemoryNetwork.h"
#include "platform/transport/NetworkDriver.h"
#include "platform/transport/PacketReader.h"
#include "replication/ClientState.h"
#include "replication/SceneStateClient.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/StatePacketBuilder.h"

namespace {

namespace transport = engine::transport;
using Lines = std::vector<std::string>;

constexpr int32_t kBasePort = 7200;
constexpr int kServerRate = 25;
// The client's frames; the server's come every third one or so (25 Hz).
constexpr double kFrame = 1.0 / 60.0;
constexpr uint8_t kChatType = static_cast<uint8_t>(VantrelSync::EventType::ChatMessage);
// 25 % loss, 25 % duplication, a quarter held back so that later datagrams overtake them, and jitter.
constexpr transport::InMemoryConditions kBadNetwork{0.25, 0.25, 0.25, 60, 20, 40};

std::vector<uint8_t> ChatRecord(const std::string& text) {
  std::vector<uint8_t> record{kChatType, static_cast<uint8_t>(text.size())};
  record.insert(record.end(), text.begin(), text.end());
  return record;
}

class EventDeliveryTest : public test_support::EngineTest {
 protected:
  EventDeliveryTest() {
    test_support::ResetReceiverStatics();
    NetworkClient::ResetStatics();
    VantrelSync::RegisterEventClasses();
    SceneStateClient::logFirstFrame = false;
    network = std::make_unique<transport::InMemoryNetwork>(&clock);
    server =
        std::make_unique<transport::NetworkDriver>(network->CreateInterface(), NetworkClient::FixedSettings(), &clock);
    server->CreatePipeline({transport::PipelineStage::Fragmentation, transport::PipelineStage::ReliableSequenced});
    serverReliable = server->CreatePipeline({transport::PipelineStage::ReliableSequenced});
    EXPECT_EQ(server->Bind({0, static_cast<uint16_t>(kBasePort)}), 0);
    EXPECT_EQ(server->Listen(), 0);
    NetworkClient::interfaceFactory = [this](TransportKind, const auto&, const auto&, const engine::Clock*) {
      return network->CreateInterface();
    };
    client.Connect(IPAddressExtensions::ToString(server->localEndpoint().address), kBasePort);
    client.dataReceivedCallback.Add([this] {
      if (receiver) receiver->OnClientReceiveState(client.reader, true);
    });
    EXPECT_TRUE(RunUntil(
        [&] { return serverConnection.IsCreated() && client.networkClientState() == NetworkClientState::Connected; }));
    state.handshakeStage = HandshakeStage::Completed;
    network->SetConditions(kBadNetwork);
  }
  ~EventDeliveryTest() override {
    NetworkClient::ResetStatics();
    test_support::ResetReceiverStatics();
  }

  // One client frame: the server receives, then the client pumps and, when asked to, sends its state.
  void Step() {
    Frame(kFrame);
    if (!serverFrozen) {
      server->Update();
      for (auto c = server->Accept(); c.IsCreated(); c = server->Accept()) serverConnection = c;
      transport::NetworkConnection from;
      std::span<const uint8_t> data;
      transport::NetworkPipeline pipeline;
      for (auto e = server->PopEvent(from, data, &pipeline); e != transport::NetworkEvent::Empty;
           e = server->PopEvent(from, data, &pipeline)) {
        if (e == transport::NetworkEvent::Data) ReadClientEvents(data);
        if (e == transport::NetworkEvent::Disconnect) ADD_FAILURE() << "disconnected, reason " << int(data[0]);
      }
      if (serverFeed) serverFeed();
      server->FlushSend();
    }
    client.Update();
    if (sendStates) state.OnClientSendState(client);
  }

  bool RunUntil(const std::function<bool()>& done, int maxSteps = 3000) {
    for (int i = 0; i < maxSteps && !done(); ++i) Step();
    return done();
  }

  // The chat records of a client state packet as this client writes it: no settings, no camera
  // object (so no field-of-view block) and the input block of an idle stick.
  void ReadClientEvents(std::span<const uint8_t> packet) {
    ++statesReceived;
    const uint8_t flags = packet[4];
    if ((flags & ClientState::StateFlag_Events) == 0) return;
    PacketReader reader(packet.subspan(5 + 12 + 4));
    const uint8_t count = reader.ReadByte();
    for (int i = 0; i < count; ++i) {
      auto e = VantrelSync::SceneEvent::CreateEvent(reader.ReadByte());
      ASSERT_TRUE(e);
      e->Receive(reader);
      serverChat.push_back(static_cast<VantrelSync::EventChatMessage&>(*e).message);
    }
    EXPECT_FALSE(reader.HasFailedReads());
  }

  void Chat(const std::string& text) {
    auto chat = std::make_unique<VantrelSync::EventChatMessage>();
    chat->message = text;
    state.AddClientEvent(std::move(chat), false);
  }

  static Lines Numbered(const std::string& prefix, int count) {
    Lines lines;
    for (int i = 0; i < count; ++i) lines.push_back(prefix + std::to_string(i));
    return lines;
  }

  std::unique_ptr<transport::InMemoryNetwork> network;
  std::unique_ptr<transport::NetworkDriver> server;
  transport::NetworkPipeline serverReliable;
  transport::NetworkConnection serverConnection;
  bool serverFrozen = false;
  std::function<void()> serverFeed;
  int statesReceived = 0;
  Lines serverChat;
  NetworkClient client{&clock};
  ClientState state;
  std::unique_ptr<SceneStateClient> receiver;
  bool sendStates = true;
};

TEST_F(EventDeliveryTest, ClientEventsArriveOnceAndInOrder) {
  constexpr int kLines = 30;
  for (const std::string& line : Numbered("line ", kLines)) {
    Chat(line);
    for (int s = 0; s < 4; ++s) Step();
  }
  EXPECT_TRUE(RunUntil([&] { return serverChat.size() >= kLines; }));
  for (int s = 0; s < 120; ++s) Step();  // time for any copy that would come twice
  EXPECT_EQ(serverChat, Numbered("line ", kLines));
}

// With no acknowledgements coming, the reliable window fills: the state packets go on without their
// events, which wait, in order, and none is lost or reported as a send failure.
TEST_F(EventDeliveryTest, AFullReliableWindowKeepsEventsQueuedWhileStatesGoOn) {
  network->SetConditions({});
  serverFrozen = true;
  constexpr int kLines = 50;
  for (const std::string& line : Numbered("line ", kLines)) {
    Chat(line);
    Step();
  }
  EXPECT_GE(state.clientEvents.size(), static_cast<size_t>(kLines - 32)) << "the window holds 32 messages";
  EXPECT_FALSE(log.Contains("BeginSend error code"));

  serverFrozen = false;
  EXPECT_TRUE(RunUntil([&] { return serverChat.size() >= kLines; }));
  EXPECT_EQ(serverChat, Numbered("line ", kLines));
  EXPECT_GT(statesReceived, kLines) << "state packets without events went on meanwhile";
}

// The server sends a frame every third client frame; every other one carries a chat line and goes on the
// reliable pipeline, as the server sends a state with events, the rest go unreliably. A resent one then
// arrives after a newer frame, late: only its events are executed, and every line is executed once, in
// order.
TEST_F(EventDeliveryTest, LateServerPacketsHaveTheirEventsExecutedOnce) {
  sendStates = false;
  engine::GameObject* camera = engine::GameObject::Create("ClientCamera");
  camera->AddComponent<engine::Camera>();
  receiver = std::make_unique<SceneStateClient>(kServerRate, &state, camera);
  constexpr int kLines = 40;
  constexpr int32_t kFirstFrame = 100;
  int32_t frame = kFirstFrame;
  int step = 0;
  serverFeed = [&] {
    if (!serverConnection.IsCreated() || ++step % 3 != 0 || frame >= kFirstFrame + 2 * kLines) return;
    const bool withChat = frame % 2 == 0;
    test_support::StatePacketBuilder b;
    b.Header(0, frame);
    if (withChat) {
      b.Events(ChatRecord("line " + std::to_string((frame - kFirstFrame) / 2)));
    } else {
      b.NoEvents();
    }
    b.Replaced({}).ObjectsInView(0);
    transport::SendBuffer buffer;
    ASSERT_EQ(
        server->BeginSend(withChat ? serverReliable : transport::NetworkPipeline::Null(), serverConnection, buffer), 0);
    std::copy(b.bytes().begin(), b.bytes().end(), buffer.data.begin());
    buffer.length = b.bytes().size();
    ASSERT_GT(server->EndSend(buffer), 0);
    ++frame;
  };
  // Each chat event logs its line as it executes.
  auto executed = [&] {
    constexpr std::string_view kExecuted = "EventChatMessage: ";
    Lines lines;
    for (const engine::LogLine& line : log.lines())
      if (line.text.starts_with(kExecuted)) lines.push_back(line.text.substr(kExecuted.size()));
    return lines;
  };
  EXPECT_TRUE(RunUntil([&] { return executed().size() >= kLines; }));
  for (int s = 0; s < 120; ++s) Step();
  EXPECT_EQ(executed(), Numbered("line ", kLines));
  EXPECT_GT(receiver->outOfOrderFrames, 0) << "no packet came late";
}

}  // namespace
