// How events travel between a dev server session and a client: a session with the demo world and a bare
// client driver on the in-memory network, on a manual clock. The client writes its packets with the
// client's own ClientState and reads the event lists of the server's state packets, late ones included,
// as the client's receiver does.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "events/EventChatMessage.h"
#include "events/EventClientUIAction.h"
#include "events/EventType.h"
#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/InMemoryNetwork.h"
#include "platform/transport/NetworkDriver.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"
#include "replication/ClientState.h"
#include "server/ClientSession.h"
#include "server/PlayerIds.h"
#include "server/ServerWorld.h"
#include "server/StatePacketEncoder.h"

namespace {

namespace transport = engine::transport;
using devserver::ClientSession;
using devserver::SessionPhase;
using Lines = std::vector<std::string>;

constexpr uint32_t kServerAddress = 0x7F000001;
// A client frame; the client sends a state packet in each, the server steps every second one (25 Hz).
constexpr double kStep = 0.02;
constexpr int kStepsPerServerFrame = 2;
constexpr uint8_t kStateStage = 6;
constexpr uint8_t kEndOfEvents = 255;

// 25 % loss, 25 % duplication, a quarter held back so that later datagrams overtake them, and jitter.
constexpr transport::InMemoryConditions kBadNetwork{0.25, 0.25, 0.25, 60, 20, 40};

class ClientSessionDeliveryTest : public ::testing::Test {
 protected:
  ClientSessionDeliveryTest() {
    std::string error;
    EXPECT_TRUE(world.Load("DemoWorld", 4, 25, error)) << error;
    network = std::make_unique<transport::InMemoryNetwork>(&clock);
    server = MakeDriver();
    client = MakeDriver();
    EXPECT_EQ(server->Bind(transport::Endpoint::Any(0)), 0);
    EXPECT_EQ(server->Listen(), 0);
  }

  std::unique_ptr<transport::NetworkDriver> MakeDriver() {
    auto driver =
        std::make_unique<transport::NetworkDriver>(network->CreateInterface(), transport::NetworkSettings{}, &clock);
    handshake =
        driver->CreatePipeline({transport::PipelineStage::Fragmentation, transport::PipelineStage::ReliableSequenced});
    reliable = driver->CreatePipeline({transport::PipelineStage::ReliableSequenced});
    return driver;
  }

  devserver::SessionServices Services() { return {world, playerIds, options, rejections, {}, 0, &output}; }

  // Connects, says hello and plays once the whole handshake is out; then the network turns bad.
  void Play(uint8_t joinAs, const transport::InMemoryConditions& conditions) {
    connection = client->Connect(server->localEndpoint());
    ASSERT_TRUE(RunUntil([&] { return session != nullptr; }));
    ClientState::globalClientJoinAs = joinAs;
    std::array<uint8_t, 512> buffer{};
    PacketWriter hello(buffer);
    state.WriteHello(hello, {});
    Send(transport::NetworkPipeline::Null(), hello.Written());
    sendStates = true;
    ASSERT_TRUE(RunUntil([&] { return session->phase() == SessionPhase::Playing; }));
    network->SetConditions(conditions);
  }

  void Send(transport::NetworkPipeline pipeline, std::span<const uint8_t> bytes) {
    transport::SendBuffer buffer;
    ASSERT_EQ(client->BeginSend(pipeline, connection, buffer), 0);
    std::copy(bytes.begin(), bytes.end(), buffer.data.begin());
    buffer.length = bytes.size();
    ASSERT_GT(client->EndSend(buffer), 0);
  }

  // One client state packet, as the client sends it: with events on the reliable pipeline.
  void SendState() {
    std::array<uint8_t, 1400> buffer{};
    PacketWriter writer(buffer);
    const bool withEvents = !state.clientEvents.empty();
    state.WriteState(writer, false);
    Send(withEvents ? reliable : transport::NetworkPipeline::Null(), writer.Written());
  }

  void Chat(const std::string& text) {
    auto chat = std::make_unique<VantrelSync::EventChatMessage>();
    chat->message = text;
    state.AddClientEvent(std::move(chat), false);
  }

  void Step() {
    clock.Advance(kStep);
    const double now = clock.Now();
    server->Update();
    for (auto c = server->Accept(); c.IsCreated(); c = server->Accept()) {
      session = std::make_unique<ClientSession>(
          devserver::SessionLink{server.get(), c, handshake, reliable, devserver::ListenerKind::Udp,
                                 server->RemoteEndpoint(c)},
          1);
    }
    transport::NetworkConnection from;
    std::span<const uint8_t> data;
    transport::NetworkPipeline pipeline;
    while (server->PopEvent(from, data, &pipeline) != transport::NetworkEvent::Empty) {
      if (session && !data.empty()) {
        auto services = Services();
        session->OnMessage(data, pipeline, services, now);
      }
    }
    if (session && ++steps % kStepsPerServerFrame == 0) {
      session->ApplyInput(world, 1.0f / 25);
      world.Step(1.0f / 25);
      auto services = Services();
      session->SendState(encoder, services, world.TakeFrameEvents(), world.TakeReplacedIds());
    }
    if (session) session->Pump(now);
    server->FlushSend();

    if (clientFrozen) return;
    client->Update();
    while (client->PopEventForConnection(connection, data) != transport::NetworkEvent::Empty) {
      if (data.size() > 1 && data[0] == kStateStage) ReadEvents(data);
    }
    if (sendStates && client->GetConnectionState(connection) == transport::ConnectionState::Connected) SendState();
    client->FlushSend();
  }

  bool RunUntil(const std::function<bool()>& done, int maxSteps = 3000) {
    for (int i = 0; i < maxSteps && !done(); ++i) Step();
    return done();
  }

  // The chat lines of one state packet's event list.
  void ReadEvents(std::span<const uint8_t> packet) {
    PacketReader reader(packet.subspan(9));
    for (uint8_t type = reader.ReadByte(); type != kEndOfEvents && !reader.HasFailedReads(); type = reader.ReadByte()) {
      auto e = VantrelSync::SceneEvent::CreateEvent(type);
      ASSERT_TRUE(e);
      e->Receive(reader);
      if (type == static_cast<uint8_t>(VantrelSync::EventType::ChatMessage))
        chatReceived.push_back(static_cast<VantrelSync::EventChatMessage&>(*e).message);
    }
  }

  // The lines of `lines` that start with `prefix`, in order.
  static Lines Starting(const Lines& lines, const std::string& prefix) {
    Lines found;
    for (const std::string& line : lines)
      if (line.starts_with(prefix)) found.push_back(line);
    return found;
  }

  engine::ManualClock clock;
  engine::LogCapture log;
  devserver::ServerWorld world;
  devserver::PlayerIds playerIds{kServerAddress};
  devserver::ServerOptions options;
  devserver::RejectionCounters rejections;
  devserver::StatePacketEncoder encoder;
  Lines output;
  std::unique_ptr<transport::InMemoryNetwork> network;
  std::unique_ptr<transport::NetworkDriver> server;
  std::unique_ptr<transport::NetworkDriver> client;
  transport::NetworkPipeline handshake;
  transport::NetworkPipeline reliable;
  transport::NetworkConnection connection;
  std::unique_ptr<ClientSession> session;
  ClientState state;
  bool sendStates = false;
  // The client neither reads nor sends: nothing the server sends is acknowledged.
  bool clientFrozen = false;
  int steps = 0;
  Lines chatReceived;
};

// The client's chat lines and button commands reach the server, which prints each and echoes the chat
// to everyone: both directions lose, duplicate and reorder datagrams, and each line and command still
// arrives once and in order.
TEST_F(ClientSessionDeliveryTest, ChatAndCommandsArriveOnceAndInOrderBothWaysOverABadNetwork) {
  ASSERT_NO_FATAL_FAILURE(Play(ClientState::JoinFlag_RequestSpectator, kBadNetwork));
  constexpr int kLines = 20;
  Lines expectedServer;
  Lines expectedEcho;
  for (int i = 0; i < kLines; ++i) {
    const std::string line = "line " + std::to_string(i);
    Chat(line);
    auto action = std::make_unique<VantrelSync::EventClientUIAction>();
    action->action = "Button" + std::to_string(i);
    expectedServer.push_back("chat Player 1: " + line);
    expectedServer.push_back("action 1 " + action->action);
    expectedEcho.push_back("Guest: " + line);
    state.AddClientEvent(std::move(action), true);
    for (int s = 0; s < 3; ++s) Step();
  }
  EXPECT_TRUE(RunUntil([&] { return Starting(chatReceived, "Guest: ").size() >= kLines; }));
  for (int s = 0; s < 100; ++s) Step();  // time for any copy that would come twice

  Lines printed;
  for (const std::string& line : output)
    if (line.starts_with("chat ") || line.starts_with("action ")) printed.push_back(line);
  EXPECT_EQ(printed, expectedServer);
  EXPECT_EQ(Starting(chatReceived, "Guest: "), expectedEcho);
  EXPECT_EQ(session->drops(devserver::SessionDrop::WrongPipeline), 0u);
}

// While the client acknowledges nothing, the server's reliable window fills: its state packets go on
// without their events, which wait in order and are all delivered once the acknowledgements come.
TEST_F(ClientSessionDeliveryTest, AFullReliableWindowHoldsTheServersEventsBack) {
  ASSERT_NO_FATAL_FAILURE(Play(ClientState::JoinFlag_RequestSpectator, {}));
  clientFrozen = true;
  const uint64_t sentBefore = session->statePacketsSent();
  constexpr int kLines = 40;  // one per server frame, more than the window of 32 holds
  Lines said;
  for (int i = 0; i < kLines; ++i) {
    world.Say("line " + std::to_string(i));
    said.push_back("Server: line " + std::to_string(i));
    for (int s = 0; s < kStepsPerServerFrame; ++s) Step();
  }
  EXPECT_EQ(session->statePacketsSent() - sentBefore, static_cast<uint64_t>(kLines)) << "a frame went unsent";
  clientFrozen = false;
  EXPECT_TRUE(RunUntil([&] { return Starting(chatReceived, "Server: ").size() >= kLines; }));
  for (int s = 0; s < 50; ++s) Step();
  EXPECT_EQ(Starting(chatReceived, "Server: "), said);
  EXPECT_EQ(session->drops(devserver::SessionDrop::BacklogFull), 0u);
}

// A late packet (older than one already applied) still delivers its events, once; its camera and input
// are older than what the server has and are not used.
TEST_F(ClientSessionDeliveryTest, ALateReliablePacketCountsForItsEventsOnly) {
  ASSERT_NO_FATAL_FAILURE(Play(ClientState::JoinFlag_RequestPlayer, {}));
  sendStates = false;
  const auto avatar = world.AvatarOf(session->playerId());
  ASSERT_TRUE(avatar);
  auto avatarPosition = [&] {
    for (const auto& o : world.Objects())
      if (o.id == *avatar) return o.position;
    return engine::Vector3();
  };

  // The older packet walks and chats; the newer one stands still and overtakes it.
  std::array<uint8_t, 1400> olderBuffer{};
  PacketWriter older(olderBuffer);
  state.inputState.movement = {0, 1};
  Chat("late but not lost");
  state.WriteState(older, false);
  state.inputState.movement = {0, 0};
  SendState();
  client->FlushSend();
  Send(reliable, older.Written());

  const engine::Vector3 before = avatarPosition();
  for (int s = 0; s < 20; ++s) Step();
  EXPECT_EQ(Starting(output, "chat "), Lines{"chat Player 1: late but not lost"});
  EXPECT_EQ(session->drops(devserver::SessionDrop::LatePacket), 1u);
  EXPECT_EQ(avatarPosition(), before) << "the late packet's stick moved the avatar";
}

}  // namespace
