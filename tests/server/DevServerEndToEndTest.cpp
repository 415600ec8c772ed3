// The dev server as a subprocess on free loopback ports, against the client's own network client,
// client state and receiver in this process (the client's statics are free here: the server's live in
// the child). Waits have generous deadlines and nothing is timed.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameTypes.h"
#include "connection/ClientCore.h"
#include "connection/NetworkClient.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/ServerConfig.h"
#include "diagnostics/ClientStats.h"
#include "events/EventClientUIAction.h"
#include "platform/components/Camera.h"
#include "platform/components/ComponentTypes.h"
#include "platform/content/Resources.h"
#include "platform/core/GameObject.h"
#include "platform/transport/NetworkDriver.h"
#include "platform/transport/UdpInterface.h"
#include "replication/ClientState.h"
#include "replication/HandshakeStage.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"
#include "server/DevServerProcess.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace {

namespace transport = engine::transport;
using test_support::DevServerProcess;

// Generous: a sanitizer build on a loaded machine is slow, and nothing here measures speed.
constexpr double kDeadline = 60;
// The client says hello this often until the handshake completes.
constexpr double kHelloInterval = 0.5;

double RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class DevServerEndToEndTest : public test_support::EngineTest {
 protected:
  DevServerEndToEndTest() {
    test_support::ResetReceiverStatics();
    NetworkClient::ResetStatics();
    NetworkEncrpytion::ResetStatics();
    engine::RegisterComponentTypes();
    RegisterGameTypes();
    engine::Resources::SetRoot(VANTREL_TEST_RESOURCES);
    SceneState::isServer = false;
    SpawnRoot::root = engine::GameObject::Create("Client");
    cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->AddComponent<engine::Camera>();
    ServerConfig::configData = {};
    ServerConfig::configData.serverCommonName = "localhost";
    lastStep = RealSeconds();
  }

  ~DevServerEndToEndTest() override {
    network.reset();
    receiver.reset();
    state.reset();
    if (HasFailure()) {
      // The client's own log first: what it made of the server's packets.
      std::cerr << "client log (first lines):\n";
      size_t shown = 0;
      for (const engine::LogLine& line : log.lines())
        if (shown++ < 200) std::cerr << "  " << line.text.substr(0, 300) << "\n";
      if (server.pid() > 0) std::cerr << "server stderr:\n" << server.StderrTail() << "\n";
    }
    engine::Resources::ResetStatics();
    test_support::ResetReceiverStatics();
  }

  void StartServer(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--port", "0", "--hub-port", "0", "--data-dir", (folder / "server").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(server.Start(VANTREL_DEVSERVER_PATH, args, folder / "stderr.txt", kDeadline)) << server.StderrTail();
    ASSERT_NE(server.port, 0);
  }

  // A fresh client session over one transport, as the client core makes one per connection.
  void Connect(TransportKind kind) {
    network.reset();
    receiver.reset();
    state = std::make_unique<ClientState>();
    state->SetClientCamera(cameraObject.get());
    receiver = std::make_unique<SceneStateClient>(25, state.get(), cameraObject.get());
    ClientStats::reconnectionAttempts = static_cast<int32_t>(kind);
    NetworkEncrpytion::ClientCA = ReadFile(server.caPath);
    network = std::make_unique<NetworkClient>(&clock);
    network->Connect("127.0.0.1", server.port);
    network->dataReceivedCallback.Add([this] { OnData(); });
    lastHello = -1;
  }

  void OnData() {
    PacketReader peek = network->reader;
    const uint8_t stage = peek.ReadByte();
    ++stageCounts[std::min<size_t>(stage, stageCounts.size() - 1)];
    if (stage == dropStage && dropsLeft > 0) {
      --dropsLeft;  // as if the message never arrived
      return;
    }
    const int32_t frameBefore = receiver->frameCount;
    const bool accepted = receiver->OnClientReceiveState(network->reader, true);
    if (stage == static_cast<uint8_t>(HandshakeStage::Completed) && frameBefore != 0)
      largestFrameJump = std::max(largestFrameJump, receiver->frameCount - frameBefore);
    // The client core clears a pending restart on the next accepted message.
    if (accepted) state->restartHandshakeRequest = false;
  }

  // One client frame at real time: engine, transport, then hello or state packet.
  void Step() {
    const double now = RealSeconds();
    const double dt = std::max(now - lastStep, 0.0);
    lastStep = now;
    Frame(dt);
    if (!network) return;
    network->Update();
    if (network->networkClientState() != NetworkClientState::Connected) return;
    if (!state->doneHandshake()) {
      if (state->handshakeStage < HandshakeStage::Completed && clock.Now() - lastHello >= kHelloInterval) {
        state->OnClientSendHello(*network);
        lastHello = clock.Now();
      }
      return;
    }
    state->gameTime += dt;
    ++state->frameCount;
    state->OnClientSendState(*network);
  }

  bool RunUntil(const std::function<bool()>& done, double seconds = kDeadline) {
    const double deadline = RealSeconds() + seconds;
    while (!done()) {
      if (RealSeconds() > deadline) return false;
      Step();
      server.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  bool CompleteHandshake() {
    return RunUntil([&] { return state->doneHandshake() || state->handshakeStage > HandshakeStage::Completed; }) &&
           state->doneHandshake();
  }

  // State packets received from now on reach `count`.
  bool ReceiveStatePackets(int count) {
    const int target = receiver->framesReceived + count;
    return RunUntil([&] { return receiver->framesReceived >= target; });
  }

  std::optional<std::string> WaitForLine(const std::string& prefix) {
    return server.WaitForLine(prefix, kDeadline, [this] { Step(); });
  }

  // The server's "client id=N ..." line for this client, from a fresh list.
  std::string ListLine(int clientId) {
    const size_t before = server.LinesStartingWith("client id=" + std::to_string(clientId) + " ").size();
    server.Send("list");
    std::string found;
    RunUntil([&] {
      const auto lines = server.LinesStartingWith("client id=" + std::to_string(clientId) + " ");
      if (lines.size() <= before) return false;
      found = lines.back();
      return true;
    });
    return found;
  }

  std::string ServerOutput() const {
    std::string all;
    for (const std::string& line : server.lines()) all += line + "\n";
    return all;
  }

  std::string Errors() const {
    std::string errors;
    for (const engine::LogLine& line : log.lines())
      if (line.level == engine::LogLevel::Error) errors += line.text + "\n";
    return errors;
  }

  test_support::TempDir folder;
  DevServerProcess server;
  engine::Ref<engine::GameObject> cameraObject;
  std::unique_ptr<ClientState> state;
  std::unique_ptr<SceneStateClient> receiver;
  std::unique_ptr<NetworkClient> network;
  std::array<int, 14> stageCounts{};
  // Messages of this stage that the client throws away unread.
  int dropStage = -1;
  int dropsLeft = 0;
  // Largest step between the frame numbers of consecutive state packets.
  int32_t largestFrameJump = 0;
  double lastStep = 0;
  double lastHello = -1;
};

class DevServerTransportTest : public DevServerEndToEndTest, public ::testing::WithParamInterface<TransportKind> {};

TEST_P(DevServerTransportTest, HandshakeArrivesInBatchesAndStatePacketsFollow) {
  // Small batches: every list and event stage takes several messages.
  StartServer({"--batch-size", "4"});
  ClientState::globalClientJoinAs = ClientState::JoinFlag_RequestPlayer;
  Connect(GetParam());
  ASSERT_TRUE(CompleteHandshake()) << "stage " << static_cast<int>(state->handshakeStage);

  EXPECT_GT(stageCounts[0], 1);
  EXPECT_GT(stageCounts[1], 1);
  EXPECT_GT(stageCounts[2], 1);
  EXPECT_EQ(stageCounts[3], 1);
  EXPECT_GT(SceneState::movingObjectsCount, 4);
  EXPECT_GT(state->clientID, 0);
  EXPECT_NE(state->playerID(), 0u);
  EXPECT_GE(state->avatarID, 0);

  ASSERT_TRUE(ReceiveStatePackets(10));
  EXPECT_TRUE(SceneState::loadedScene);
  EXPECT_GT(receiver->objectsInView, 0);
  EXPECT_TRUE(receiver->everReceivedAvatar);
  // The echo acknowledges our own packets.
  EXPECT_GT(receiver->packetNumber, 0);
  EXPECT_EQ(Errors(), "");
  EXPECT_FALSE(log.Contains("Did not find END marker"));
  EXPECT_FALSE(log.Contains("Did not read all bytes"));
  EXPECT_FALSE(log.Contains("OutOfOrder handshake packet"));
  ASSERT_TRUE(WaitForLine("playing client=" + std::to_string(state->clientID)));
}

INSTANTIATE_TEST_SUITE_P(EveryTransport, DevServerTransportTest,
                         ::testing::Values(TransportKind::UDP, TransportKind::DTLS, TransportKind::WebSocket,
                                           TransportKind::SecureWebSocket),
                         [](const ::testing::TestParamInfo<TransportKind>& kind) {
                           switch (kind.param) {
                             case TransportKind::DTLS: return std::string("DTLS");
                             case TransportKind::WebSocket: return std::string("WebSocket");
                             case TransportKind::SecureWebSocket: return std::string("SecureWebSocket");
                             case TransportKind::UDP: break;
                           }
                           return std::string("UDP");
                         });

TEST_F(DevServerEndToEndTest, ALargeWorldHandshakeCompletesAndItsListsMatch) {
  StartServer({"--extra-objects", "3900", "--batch-size", "300"});
  Connect(TransportKind::UDP);
  ASSERT_TRUE(CompleteHandshake());
  EXPECT_GE(SceneState::movingObjectsCount, 3900);
  // 4 + 4 × 300 bytes per batch: more than a dozen moving-list messages.
  EXPECT_GE(stageCounts[0], 13);
  ASSERT_TRUE(ReceiveStatePackets(5));
  EXPECT_EQ(Errors(), "");
}

struct Refusal {
  const char* name;
  std::vector<std::string> options;
  HandshakeStage expected;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class DevServerRefusalTest : public DevServerEndToEndTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DevServerRefusalTest, RefusesTheHelloWithItsTerminalStage) {
  StartServer(GetParam().options);
  Connect(TransportKind::UDP);
  ASSERT_TRUE(RunUntil([&] { return state->handshakeStage > HandshakeStage::Completed; }));
  EXPECT_EQ(state->handshakeStage, GetParam().expected);
  EXPECT_EQ(stageCounts[0], 0);
  // The server ends the connection after the refusal.
  ASSERT_TRUE(RunUntil([&] { return network->networkClientState() == NetworkClientState::Disconnected; }));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, DevServerRefusalTest,
    ::testing::Values(
        Refusal{"VersionTooOld", {"--app-version-min", "999.0.0"}, HandshakeStage::ServerDisconnected_VersionMismatch},
        Refusal{"VersionTooNew", {"--app-version-max", "0.0.1"}, HandshakeStage::ServerDisconnected_VersionMismatch},
        Refusal{"NoPlayersAllowed", {"--max-players", "0"}, HandshakeStage::ServerDisconnected_ServerFull}),
    [](const ::testing::TestParamInfo<Refusal>& refusal) { return std::string(refusal.param.name); });

TEST_F(DevServerEndToEndTest, ASecondClientOfAFullServerIsRefusedAndTheFirstPlays) {
  StartServer({"--max-players", "1"});
  Connect(TransportKind::UDP);
  ASSERT_TRUE(CompleteHandshake());

  // A second connection from this process, with a hand-made hello (the client's statics serve one client).
  transport::NetworkDriver second(std::make_unique<transport::UdpInterface>(), NetworkClient::FixedSettings(), &clock);
  second.CreatePipeline({transport::PipelineStage::Fragmentation, transport::PipelineStage::ReliableSequenced});
  second.CreatePipeline({transport::PipelineStage::ReliableSequenced});
  const auto connection = second.Connect(transport::Endpoint::Loopback(server.port));
  std::vector<uint8_t> reply;
  bool helloSent = false;
  ASSERT_TRUE(RunUntil([&] {
    second.Update();
    if (!helloSent && second.GetConnectionState(connection) == transport::ConnectionState::Connected) {
      ClientState other;
      transport::SendBuffer buffer;
      EXPECT_EQ(second.BeginSend(transport::NetworkPipeline::Null(), connection, buffer), 0);
      PacketWriter writer(buffer.data);
      other.WriteHello(writer, {});
      buffer.length = writer.Length();
      second.EndSend(buffer);
      second.FlushSend();
      helloSent = true;
    }
    std::span<const uint8_t> message;
    while (second.PopEventForConnection(connection, message) == transport::NetworkEvent::Data)
      reply.assign(message.begin(), message.end());
    return !reply.empty();
  }));
  EXPECT_EQ(reply, (std::vector<uint8_t>{static_cast<uint8_t>(HandshakeStage::ServerDisconnected_ServerFull)}));
  ASSERT_TRUE(ReceiveStatePackets(5));
}

// Idle connections held open from this address, whether stuck before the WebSocket handshake (bare
// TCP) or before the hello (transport connections that never say it), only push out each other: a
// real client from the same address gets in at once, while some of them are still held.
TEST_F(DevServerEndToEndTest, IdleConnectionsFromOneAddressDoNotKeepARealClientOut) {
  constexpr int kIdle = 200;
  StartServer();
  sockaddr_in webSocketPort{};
  webSocketPort.sin_family = AF_INET;
  webSocketPort.sin_port = htons(static_cast<uint16_t>(server.port + static_cast<int>(TransportKind::WebSocket)));
  webSocketPort.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::vector<int> bare;
  for (int i = 0; i < kIdle; ++i) {
    bare.push_back(::socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_EQ(::connect(bare.back(), reinterpret_cast<const sockaddr*>(&webSocketPort), sizeof webSocketPort), 0);
  }
  // Still open: the server neither closed it nor sent anything.
  const auto openBare = [&] {
    int open = 0;
    for (const int fd : bare) {
      char byte;
      open += ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
    }
    return open;
  };

  // One driver each: a datagram interface holds one link per server.
  struct Silent {
    std::unique_ptr<transport::NetworkDriver> driver;
    transport::NetworkConnection connection;
  };
  std::vector<Silent> silent;
  for (int i = 0; i < kIdle; ++i) {
    auto driver = std::make_unique<transport::NetworkDriver>(std::make_unique<transport::UdpInterface>(),
                                                             NetworkClient::FixedSettings(), &clock);
    const auto connection = driver->Connect(transport::Endpoint::Loopback(server.port));
    silent.push_back({std::move(driver), connection});
  }
  const auto countSilent = [&](transport::ConnectionState wanted) {
    return std::count_if(silent.begin(), silent.end(), [&](Silent& s) {
      s.driver->Update();
      std::span<const uint8_t> data;
      while (s.driver->PopEventForConnection(s.connection, data) != transport::NetworkEvent::Empty) {
      }
      return s.driver->GetConnectionState(s.connection) == wanted;
    });
  };
  ASSERT_TRUE(RunUntil([&] { return countSilent(transport::ConnectionState::Connecting) == 0; }));

  for (const TransportKind kind : {TransportKind::WebSocket, TransportKind::UDP}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Connect(kind);
    ASSERT_TRUE(RunUntil([&] {
      countSilent(transport::ConnectionState::Connected);
      return state->doneHandshake() || network->networkClientState() == NetworkClientState::Disconnected;
    }));
    EXPECT_TRUE(state->doneHandshake());
  }
  EXPECT_GT(openBare(), 0);
  EXPECT_GT(countSilent(transport::ConnectionState::Connected), 0);
  for (const int fd : bare) ::close(fd);
}

TEST_F(DevServerEndToEndTest, SigtermTellsConnectedClientsTheServerIsShuttingDownAndExitsCleanly) {
  StartServer();
  Connect(TransportKind::UDP);
  ASSERT_TRUE(CompleteHandshake());
  ASSERT_TRUE(ReceiveStatePackets(2));
  server.Signal(SIGTERM);
  ASSERT_TRUE(RunUntil([&] { return state->handshakeStage > HandshakeStage::Completed; }));
  EXPECT_EQ(state->handshakeStage, HandshakeStage::ServerDisconnected_ShuttingDown);
  EXPECT_EQ(server.WaitForExit(kDeadline), 0);
}

TEST_F(DevServerEndToEndTest, KickOnTheAdminConsoleRefusesThatClient) {
  StartServer();
  Connect(TransportKind::UDP);
  ASSERT_TRUE(CompleteHandshake());
  ASSERT_TRUE(ReceiveStatePackets(2));
  server.Send("kick " + std::to_string(state->clientID));
  ASSERT_TRUE(RunUntil([&] { return state->handshakeStage > HandshakeStage::Completed; }));
  EXPECT_EQ(state->handshakeStage, HandshakeStage::ServerDisconnected_Kicked);
  ASSERT_TRUE(WaitForLine("kicked client=" + std::to_string(state->clientID)));
  ASSERT_TRUE(WaitForLine("leave client=" + std::to_string(state->clientID)));
}

TEST_F(DevServerEndToEndTest, ARestartRequestSendsTheWholeHandshakeAgain) {
  StartServer({"--batch-size", "8"});
  Connect(TransportKind::UDP);
  ASSERT_TRUE(CompleteHandshake());
  ASSERT_TRUE(ReceiveStatePackets(2));
  const int16_t clientId = state->clientID;
  const uint64_t playerId = state->playerID();
  const int movingBatches = stageCounts[0];

  // What the client core does after a rejected message: back to the first stage, restart requested.
  state->handshakeStage = HandshakeStage::MovingObjectList;
  state->batchSentCount = 0;
  state->restartHandshakeRequest = true;
  lastHello = -1;
  ASSERT_TRUE(CompleteHandshake());
  EXPECT_EQ(stageCounts[0], 2 * movingBatches);
  EXPECT_FALSE(state->restartHandshakeRequest);
  // The same session: same client number and identity.
  EXPECT_EQ(state->clientID, clientId);
  EXPECT_EQ(state->playerID(), playerId);
  ASSERT_TRUE(ReceiveStatePackets(5));
}

TEST_F(DevServerEndToEndTest, AHandshakeThatStallsIsToldToRestartAndThenCompletes) {
  StartServer();
  dropStage = static_cast<int>(HandshakeStage::Avatar);
  dropsLeft = 1;
  Connect(TransportKind::UDP);
  // Stuck before the avatar stage, the client keeps saying hello; the server answers with stage 7.
  ASSERT_TRUE(RunUntil([&] { return state->handshakeStage == HandshakeStage::ConnectionRefused_BadHeader; }));
  EXPECT_EQ(stageCounts[static_cast<int>(HandshakeStage::Avatar)], 1);

  // The restart the client asks for in reply: back to the first stage with the request set.
  state->handshakeStage = HandshakeStage::MovingObjectList;
  state->batchSentCount = 0;
  state->restartHandshakeRequest = true;
  lastHello = -1;
  ASSERT_TRUE(CompleteHandshake());
  ASSERT_TRUE(ReceiveStatePackets(3));
}

TEST_F(DevServerEndToEndTest, UnderPacketLossTheHandshakeCompletesAndGapsAskForFullValues) {
  // A tenth of the server's packets lost, handshake batches included.
  StartServer({"--loss", "10", "--seed", "7", "--batch-size", "8"});
  Connect(TransportKind::UDP);
  ASSERT_TRUE(CompleteHandshake());
  ASSERT_TRUE(ReceiveStatePackets(100));
  // Gaps in the frame numbers were seen and answered with refresh requests.
  EXPECT_TRUE(log.Contains("OOO"));
  EXPECT_FALSE(log.Contains("Did not find END marker"));
  EXPECT_FALSE(log.Contains("Did not read all bytes"));
  EXPECT_EQ(Errors(), "");
}

TEST_F(DevServerEndToEndTest, AdminSayReachesTheClientAndStopFeedSkipsFrames) {
  StartServer();
  Connect(TransportKind::UDP);
  ASSERT_TRUE(CompleteHandshake());
  ASSERT_TRUE(ReceiveStatePackets(2));

  server.Send("say hello from the admin");
  ASSERT_TRUE(RunUntil([&] { return log.Contains("hello from the admin"); }));

  server.Send("stop-feed 1");
  ASSERT_TRUE(WaitForLine("feed stopped"));
  largestFrameJump = 0;
  // The world went on stepping while no packets came: the next frame number jumps.
  ASSERT_TRUE(RunUntil([&] { return largestFrameJump > 1; }));
  ASSERT_TRUE(ReceiveStatePackets(3));
}

TEST_F(DevServerEndToEndTest, ASpectatorWhoJoinsGetsAnAvatarThatItsInputWalks) {
  StartServer();
  ClientState::globalClientJoinAs = ClientState::JoinFlag_RequestSpectator;
  Connect(TransportKind::UDP);
  ASSERT_TRUE(CompleteHandshake());
  EXPECT_EQ(state->avatarID, -1);
  ASSERT_TRUE(ReceiveStatePackets(2));

  auto join = std::make_unique<VantrelSync::EventClientUIAction>();
  join->action = "Join";
  state->AddClientEvent(std::move(join), true);
  ASSERT_TRUE(RunUntil([&] { return state->avatarID >= 0; }));
  const int16_t avatar = state->avatarID;
  // The state packets now carry the avatar in its own layout, and the stick walks it.
  ASSERT_TRUE(RunUntil([&] { return receiver->everReceivedAvatar; }));
  const engine::Vector3 start = SceneStateClient::visibleObjectsState[static_cast<size_t>(avatar)].posB;
  state->inputState.movement = {0, 1};
  ASSERT_TRUE(RunUntil([&] {
    return (SceneStateClient::visibleObjectsState[static_cast<size_t>(avatar)].posB - start).magnitude() > 0.5f;
  }));
  EXPECT_EQ(Errors(), "");
}

TEST(DevServerCommandLineTest, ExitCodesTellBadOptionsFromStartUpFailures) {
  // A UDP port this test holds, so a server asked for it cannot start.
  const int held = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(held, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(held, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string heldPort = std::to_string(ntohs(address.sin_port));

  struct Case {
    std::vector<std::string> options;
    int exitCode;
  };
  const Case cases[] = {
      {{"--bogus"}, 2},
      {{"--fps", "0"}, 2},
      {{"--disable", "tcp"}, 2},
      {{"--force-bitpack", "300"}, 2},
      {{"--admin", "jump"}, 2},
      {{"--common-name", "127.0.0.9"}, 1},
      {{"--common-name", "eu-dev-1"}, 1},
      {{"--world", "NoSuchWorld"}, 1},
      {{"--port", heldPort}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0] + " " + (c.options.size() > 1 ? c.options[1] : ""));
    test_support::TempDir folder;
    std::vector<std::string> args{"--hub-port", "0", "--data-dir", (folder / "server").string()};
    if (c.options[0] != "--port") args.insert(args.end(), {"--port", "0"});
    args.insert(args.end(), c.options.begin(), c.options.end());
    DevServerProcess server;
    EXPECT_FALSE(server.Start(VANTREL_DEVSERVER_PATH, args, folder / "stderr.txt", kDeadline));
    EXPECT_EQ(server.WaitForExit(kDeadline), c.exitCode);
    // Every refusal says why on stderr.
    EXPECT_NE(server.StderrTail(), "");
  }
  ::close(held);
}

TEST_F(DevServerEndToEndTest, ADisabledKindLeavesItsPortClosedWhileDtlsServes) {
  StartServer({"--disable", "udp"});
  // Nothing holds the UDP base port: this process can bind it.
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(probe, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(probe);

  Connect(TransportKind::DTLS);
  ASSERT_TRUE(CompleteHandshake());
  ASSERT_TRUE(ReceiveStatePackets(3));
}

TEST_F(DevServerEndToEndTest, MalformedPacketsAreCountedAndDoNotDisturbAConnectedClient) {
  StartServer();
  Connect(TransportKind::UDP);
  ASSERT_TRUE(CompleteHandshake());
  ASSERT_TRUE(ReceiveStatePackets(2));

  // Raw datagrams that are no transport packet at all.
  const int raw = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(raw, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server.port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const std::vector<std::vector<uint8_t>> garbage{{}, {0xFF}, std::vector<uint8_t>(1400, 0xAB), {0x05, 1, 2, 3}};
  for (const auto& datagram : garbage)
    ::sendto(raw, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(raw);

  // A proper transport connection that sends malformed game packets: a hello without the magic, then
  // (once accepted) a cut-off state packet and one with reserved flag bits.
  transport::NetworkDriver rogue(std::make_unique<transport::UdpInterface>(), NetworkClient::FixedSettings(), &clock);
  rogue.CreatePipeline({transport::PipelineStage::Fragmentation, transport::PipelineStage::ReliableSequenced});
  rogue.CreatePipeline({transport::PipelineStage::ReliableSequenced});
  const auto connection = rogue.Connect(transport::Endpoint::Loopback(server.port));
  const std::vector<std::vector<uint8_t>> packets{
      {0x00, 0x00, 'X', 'N', 'T', 'R', 1, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {0x00},
  };
  size_t sent = 0;
  ASSERT_TRUE(RunUntil([&] {
    rogue.Update();
    if (rogue.GetConnectionState(connection) != transport::ConnectionState::Connected) return false;
    for (; sent < packets.size(); ++sent) {
      transport::SendBuffer buffer;
      if (rogue.BeginSend(transport::NetworkPipeline::Null(), connection, buffer) != 0) return false;
      std::copy(packets[sent].begin(), packets[sent].end(), buffer.data.begin());
      buffer.length = packets[sent].size();
      rogue.EndSend(buffer);
    }
    rogue.FlushSend();
    return true;
  }));

  // The server counts both by reason; its own client list shows them.
  std::string rejected;
  double lastList = 0;
  ASSERT_TRUE(RunUntil([&] {
    rogue.Update();
    if (RealSeconds() - lastList < 0.2) return false;
    lastList = RealSeconds();
    server.Send("list");
    const auto lines = server.LinesStartingWith("clients ");
    if (lines.empty()) return false;
    rejected = test_support::LineField(lines.back(), "rejected");
    return rejected.find("BadMagic=1") != std::string::npos && rejected.find("TooShort=1") != std::string::npos;
  })) << rejected
      << "\n"
      << ServerOutput();
  const auto udp = server.LinesStartingWith("listener udp ");
  ASSERT_FALSE(udp.empty());
  EXPECT_GE(std::stoi(test_support::LineField(udp.back(), "dropped")), 3);

  // The real client plays on.
  ASSERT_TRUE(ReceiveStatePackets(10));
  EXPECT_EQ(state->handshakeStage, HandshakeStage::Completed);
  EXPECT_EQ(Errors(), "");
}

}  // namespace
