// The client core as a scene component: its start-up (quality choice, stored identity, the first
// connection), the packets it sends each frame to a server on the in-memory network, the frame-time and
// session-quality figures, swarm clones and orientation changes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "connection/ClientCore.h"
#include "connection/IPAddressExtensions.h"
#include "connection/NetworkClient.h"
#include "connection/NetworkClientFixture.h"
#include "connection/NetworkEncrpytion.h"
#include "connection/ServerConfig.h"
#include "diagnostics/AndroidUtility.h"
#include "diagnostics/ClientAnalytics.h"
#include "platform/components/Camera.h"
#include "platform/content/SceneManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Application.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/QualitySettings.h"
#include "platform/services/Screen.h"
#include "platform/services/SystemInfo.h"
#include "platform/transport/InMemoryNetwork.h"
#include "platform/transport/NetworkDriver.h"
#include "platform/ui/UITextLabel.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/ui/ActiveOnOrientation.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace {

using engine::GameObject;
using engine::transport::NetworkEvent;
using engine::transport::PipelineStage;

// Records which of the concrete client's operations the core's frame reached, and when.
class RecordingClient : public ClientCore {
  // Gives this subclass its own runtime type with ClientCore as base; the VANTREL_REFLECT block
  // after the anonymous namespace is the other half of the pair.
  VANTREL_TYPE(RecordingClient, ClientCore)

 public:
  // Names go in as the overrides run, so comparing the whole vector checks both which hooks a
  // frame reached and in what order. It grows until a test clears it.
  std::vector<std::string> calls;
  // What GetFOVForOrientation answers; -1 leaves the camera alone.
  float fieldOfView = -1;
  // The client state's packet number at each camera tracking: it tells whether the state packet had gone.
  std::vector<int16_t> trackedAtPacket;

  // The query itself is recorded. While the answer is -1 the core does not settle on an
  // orientation and asks again, so a test that compares exact calls sets fieldOfView first and
  // lets one frame pass.
  float GetFOVForOrientation(engine::ScreenOrientation) override {
    calls.push_back("GetFOVForOrientation");
    return fieldOfView;
  }
  void UpdateInput() override { calls.push_back("UpdateInput"); }
  // Reads the packet number at the moment of the call, so clientState must exist by then. The
  // camera is not moved, which lets a test control the distance to the avatar through the avatar
  // alone.
  void UpdateCameraTracking(engine::GameObject*, engine::GameObject*) override {
    calls.push_back("UpdateCameraTracking");
    trackedAtPacket.push_back(clientState->packetNumber);
  }
  // These overrides leave no entry, so an exact comparison of calls says nothing about them.
  void EnablePlayerControls() override {}
  void DisablePlayerControls() override {}
  void EnableMouseLook(bool) override {}
};

// A server driver on the in-memory network that keeps what it receives; the core connects to it at start-up.
class ClientCoreTest : public test_support::EngineTest {
 protected:
  // The server binds to this port and the configuration points clients at it. The start-up test
  // spells it out as ":7000" in its expected texts, so the two must change together.
  static constexpr uint16_t BasePort = 7000;

  // One data message as the server popped it. The time is the test clock's after the frame that
  // delivered it, so gaps between messages are multiples of the frame length.
  struct Received {
    double time;
    std::vector<uint8_t> bytes;
    // The hello carries the protocol magic after its request field; state packets start with their number.
    bool isHello() const {
      // The size check comes first and guards the four index reads: two bytes of request field
      // plus four of magic make six. Anything shorter counts as a state packet.
      return bytes.size() >= 6 && bytes[2] == 'V' && bytes[3] == 'N' && bytes[4] == 'T' && bytes[5] == 'R';
    }
  };

  // Statics are process-wide, so they are reset before anything is set up. Preferences and the
  // system paths then point into this test's own temporary directory, which keeps stored values
  // from leaking between tests or in from the machine.
  ClientCoreTest() {
    ResetAll();
    engine::PlayerPrefs::Open(dir / "prefs.sqlite");
    AndroidUtility::sysRoot = dir / "sys";
    AndroidUtility::procRoot = dir / "proc";
    NetworkEncrpytion::ClientCAFromHub = false;

    network = std::make_unique<engine::transport::InMemoryNetwork>(&clock);
    server = std::make_unique<engine::transport::NetworkDriver>(network->CreateInterface(),
                                                                NetworkClient::FixedSettings(), &clock);
    server->CreatePipeline({PipelineStage::Fragmentation, PipelineStage::ReliableSequenced});
    server->CreatePipeline({PipelineStage::ReliableSequenced});
    // EXPECT is used because the ASSERT macros return from the enclosing function, which a
    // constructor does not allow. A failed bind is reported here and the tests then fail to
    // connect.
    EXPECT_EQ(server->Bind({0, BasePort}), 0);
    EXPECT_EQ(server->Listen(), 0);
    // Each client driver gets its interface from the same network object as the server, which is
    // what lets them reach each other. The lambda captures the fixture, so it must not be called
    // once the network is gone.
    NetworkClient::interfaceFactory = [this](TransportKind, const auto&, const auto&, const engine::Clock*) {
      return network->CreateInterface();
    };

    ServerConfig::loaded = true;
    ConfigData& config = ServerConfig::configData;
    config.serverRegion = "local";
    // Read back after Bind, since the address comes from the interface the network handed out and
    // not from a constant.
    config.serverIP = IPAddressExtensions::ToString(server->localEndpoint().address);
    config.serverPort = BasePort;
  }
  ~ClientCoreTest() override {
    // The cores' transports live on the network: they go first.
    for (const engine::Ref<GameObject>& object : created) {
      // Tests that loop over cases destroy their cores themselves, so a reference may already be
      // empty here.
      if (object) engine::Object::DestroyImmediate(object.get());
    }
    server.reset();
    network.reset();
    // Closed while the directory still exists: members such as dir are destroyed only after this
    // body has finished.
    engine::PlayerPrefs::Close();
    ResetAll();
  }

  // Runs at both ends of a test: before, so that leftovers of another test cannot change the
  // start-up, and after, so that this one leaves none behind.
  static void ResetAll() {
    test_support::ResetReceiverStatics();
    ServerConfig::ResetStatics();
    NetworkClient::ResetStatics();
    NetworkEncrpytion::ResetStatics();
    ClientAnalytics::ResetStatics();
    AndroidUtility::ResetStatics();
    engine::QualitySettings::ResetStatics();
    engine::SystemInfo::ResetStatics();
    engine::Application::ResetStatics();
    engine::Screen::ResetStatics();
  }

  GameObject* MakeCamera() {
    GameObject* camera = GameObject::Create("Main Camera");
    camera->AddComponent<engine::Camera>();
    created.emplace_back(camera);
    return camera;
  }

  // A core whose object joins the world with `camera` already set, as a scene would build it.
  RecordingClient* MakeCore(GameObject* camera, const std::string& name = "Client") {
    GameObject* object = GameObject::Create(name);
    // Part of the core's start-up runs as soon as its object is active. Kept inactive until
    // objCamera is assigned, the core finds its camera; added to an active object it would report
    // the camera as missing.
    object->SetActive(false);
    auto* core = object->AddComponent<RecordingClient>();
    core->objCamera = camera;
    object->SetActive(true);
    created.emplace_back(object);
    return core;
  }

  // One frame, then the server takes in what the client sent.
  void Step(double seconds = kFrame) {
    Frame(seconds);
    // The order matters: the update takes in what the frame sent, pending connections are
    // accepted, and only then are events popped. The accepted handles are dropped because no test
    // here answers a client.
    server->Update();
    while (server->Accept().IsCreated()) {
    }
    engine::transport::NetworkConnection from;
    std::span<const uint8_t> data;
    // The bytes are copied out of the span, so a stored message does not depend on the driver's
    // buffer after the next pop. Events other than data are discarded, and messages of all clients
    // end up in the same list.
    for (NetworkEvent event = server->PopEvent(from, data); event != NetworkEvent::Empty;
         event = server->PopEvent(from, data)) {
      if (event == NetworkEvent::Data) received.push_back({clock.Now(), {data.begin(), data.end()}});
    }
  }
  void StepUntilConnected(const RecordingClient& core) {
    // Gives up after 120 frames, two seconds at 1/60 s each, so a failed connection ends the test
    // instead of hanging it.
    for (int frame = 0; frame < 120 && core.networkState() != NetworkClientState::Connected; ++frame) Step();
    // ASSERT leaves only this helper. The calling test carries on after a failure here.
    ASSERT_EQ(core.networkState(), NetworkClientState::Connected);
  }
  // A connected core past its handshake, with the feed current so that frames run to their end.
  RecordingClient* ConnectedCore() {
    RecordingClient* core = MakeCore(MakeCamera());
    StepUntilConnected(*core);
    // The server never replies, so the state a completed handshake would bring is written by hand.
    // An avatarID of 0 counts as having an avatar; -1 means none.
    core->clientState->handshakeStage = HandshakeStage::Completed;
    core->clientState->avatarID = 0;
    // A time far ahead of the test clock, so the feed does not go stale however many frames a test
    // runs.
    core->sceneState->timeLastServerStateReceived = 1e6f;
    // Drops the hellos sent while connecting, so counts start from zero.
    received.clear();
    return core;
  }
  // With true it counts hellos, with false everything else the server received.
  size_t Count(bool hellos) const {
    size_t count = 0;
    for (const Received& message : received) count += message.isHello() == hellos ? 1 : 0;
    return count;
  }

  test_support::TempDir dir;
  std::unique_ptr<engine::transport::InMemoryNetwork> network;
  std::unique_ptr<engine::transport::NetworkDriver> server;
  std::vector<Received> received;
  // Objects that the destructor must destroy. A test that creates one without MakeCamera or
  // MakeCore adds it here itself.
  std::vector<engine::Ref<GameObject>> created;
};

}  // namespace

VANTREL_REFLECT(RecordingClient) {}

TEST_F(ClientCoreTest, IsASceneComponentWhoseStateAnswersBeforeAnyConnection) {
  auto* client = engine::GameObject::Create("Client")->AddComponent<RecordingClient>();
  created.emplace_back(client->gameObject());
  EXPECT_EQ(ClientCore::StaticType().base(), &ClientStats::StaticType());

  EXPECT_EQ(client->connectingStage, ConnectingStage::DownloadingConfig);
  EXPECT_EQ(client->regionRaceCount, -1);
  EXPECT_FALSE(client->isInitialised());
  EXPECT_EQ(client->networkState(), NetworkClientState::TryingToConnect);

  EXPECT_FALSE(client->hasStarted()) << "no frames counted yet";
  // A fresh state gives the test full control of the count. The pair 20 and 21 pins the limit:
  // more than 20 frames are needed, not 20 or more.
  client->clientState = std::make_unique<ClientState>();
  client->clientState->frameCount = 20;
  EXPECT_FALSE(client->hasStarted());
  client->clientState->frameCount = 21;
  EXPECT_TRUE(client->hasStarted());
}

TEST_F(ClientCoreTest, EachConnectedFrameCapturesInputThenTracksTheCamera) {
  RecordingClient* core = MakeCore(MakeCamera());
  core->fieldOfView = 60;  // the orientation settles on the first frame
  StepUntilConnected(*core);
  // Both records are cleared first, so the result holds the calls of exactly one frame.
  const auto frameCalls = [&] {
    core->calls.clear();
    core->trackedAtPacket.clear();
    Step();
    return core->calls;
  };
  using Calls = std::vector<std::string>;
  EXPECT_EQ(frameCalls(), Calls{"UpdateInput"}) << "no camera to track before the handshake";

  core->clientState->handshakeStage = HandshakeStage::Completed;
  core->clientState->avatarID = 0;
  core->sceneState->timeLastServerStateReceived = 1e6f;
  EXPECT_EQ(frameCalls(), (Calls{"UpdateInput", "UpdateCameraTracking"}));
  // Read after the frame, so it is the number left by that frame's state packet. Tracking saw the
  // same number, hence it ran after the packet.
  const int16_t sent = core->clientState->packetNumber;
  EXPECT_EQ(core->trackedAtPacket, std::vector<int16_t>{sent}) << "tracked after the state packet";

  // An avatar more than ten units away has the camera brought to it before the pose is sent.
  GameObject* avatar = GameObject::Create("Avatar");
  created.emplace_back(avatar);
  avatar->transform()->SetPosition({0, 0, 11});
  core->clientState->objAvatar = avatar;
  // The camera stays where it was made, so the avatar's z is the distance: 11 brings an extra
  // tracking, 9 does not. The extra one still sees the old number and the regular one sees it
  // raised by one, which places the first before the packet and the second after it.
  EXPECT_EQ(frameCalls(), (Calls{"UpdateInput", "UpdateCameraTracking", "UpdateCameraTracking"}));
  // Adding 1 to an int16_t gives an int, which a braced list of int16_t would reject as narrowing;
  // hence the cast.
  EXPECT_EQ(core->trackedAtPacket, (std::vector<int16_t>{sent, static_cast<int16_t>(sent + 1)}));
  avatar->transform()->SetPosition({0, 0, 9});
  EXPECT_EQ(frameCalls(), (Calls{"UpdateInput", "UpdateCameraTracking"}));
}

TEST_F(ClientCoreTest, CreationMarksAClientAndReportsLeftoversOfAPreviousScene) {
  // Planted before the core exists, because the check runs when its object is activated. No frame
  // is stepped in this test.
  SceneState::movingObjectsCount = 7;
  RecordingClient* core = MakeCore(nullptr);
  EXPECT_FALSE(SceneState::isServer);
  ASSERT_NE(core->clientState, nullptr);
  EXPECT_TRUE(log.Contains("ConsoleMessage: Main Camera not set!"));
  EXPECT_TRUE(log.Contains("ConsoleMessage: Error - SceneState statics were not destroyed properly on exit scene!!"));
  EXPECT_EQ(SceneState::movingObjectsCount, 0);
}

TEST_F(ClientCoreTest, QualityLevelsFollowTheDevice) {
  struct Case {
    const char* device;
    int mhz;
    int memoryMB;
    int shaderLevel;
    int levels;
    int32_t bestPerformance;
    int32_t bestVisuals;
  };
  // Each row changes little from its neighbours to isolate one rule: 2199 MHz or 1023 MB falls to
  // level 0, where 2200 and 1024 together still give 1. Best visuals is one level above best
  // performance, capped at the last level: 3 of 6 levels gives 4, 3 of 4 stays 3. The Adreno 610
  // row is the exception and stays at 0 for both.
  const Case cases[] = {
      {"Generic GPU", 2200, 1024, 50, 6, 1, 2},  // at the limits of the weak branch: memory decides
      {"Generic GPU", 2200, 1024, 50, 2, 1, 1},  // too few levels for the visuals step
      {"Adreno (TM) 619", 3000, 4096, 50, 6, 2, 3},      {"PowerVR Rogue GE8320", 3000, 4096, 50, 1, 0, 0},
      {"PowerVR Rogue GE8320", 3000, 4096, 50, 6, 0, 1}, {"Adreno (TM) 610", 3000, 4096, 50, 6, 0, 0},
      {"Generic GPU", 2199, 4096, 50, 6, 0, 1},          {"Generic GPU", 3000, 1023, 50, 6, 0, 1},
      {"Generic GPU", 2600, 4096, 50, 6, 2, 3},          {"Generic GPU", 3000, 4096, 44, 6, 2, 3},
      {"Adreno (TM) 720", 3000, 4096, 50, 6, 2, 3},      {"Generic GPU", 3000, 4096, 50, 6, 3, 4},
      {"Generic GPU", 3000, 4096, 50, 4, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.mhz) + " MHz " + std::to_string(c.memoryMB) + " MB, " +
                 std::to_string(c.levels) + " levels");
    // Makes the next core a first instance again. Without it the second case would start as a
    // clone, which skips the quality choice.
    ClientCore::ResetStatics();
    engine::SystemInfo::SetProcessorFrequency(c.mhz);
    engine::GraphicsDeviceInfo gpu;
    gpu.name = c.device;
    gpu.memorySize = c.memoryMB;
    gpu.shaderLevel = c.shaderLevel;
    engine::SystemInfo::SetGraphicsDevice(gpu);
    // Only the number of names matters here, so they are all alike.
    engine::QualitySettings::SetNames(std::vector<std::string>(static_cast<size_t>(c.levels), "Level"));

    RecordingClient* core = MakeCore(MakeCamera());
    Step();
    EXPECT_EQ(core->qualityLevelBestPerformance, c.bestPerformance);
    EXPECT_EQ(core->qualityLevelBestVisuals, c.bestVisuals);
    // Levels are indexes from zero, so the last valid one is levels - 1. The minimum matters only
    // for a row whose device earns more than its level list offers.
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), std::min(c.bestPerformance, c.levels - 1));
    engine::Object::DestroyImmediate(core->gameObject());
  }
  EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
  EXPECT_EQ(engine::Application::targetFrameRate(), ClientCore::ClientFrameRate);
}

TEST_F(ClientCoreTest, AStoredQualityLevelOverridesTheChoiceWhichTheConsoleStillShows) {
  engine::SystemInfo::SetProcessorFrequency(2300);
  engine::GraphicsDeviceInfo gpu;
  gpu.memorySize = 4096;
  engine::SystemInfo::SetGraphicsDevice(gpu);
  engine::PlayerPrefs::SetInt("GraphicsQualityLevel", 4);

  RecordingClient* core = MakeCore(MakeCamera());
  Step();
  // The device's own choice stays in the field although level 4 is the one applied. The console
  // line below ends in 1 for the same reason: it reports the choice, not the stored override.
  EXPECT_EQ(core->qualityLevelBestPerformance, 1);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 4);
  EXPECT_TRUE(log.Contains("ConsoleMessage: Client: " + ClientStats::GetClientSystemInfo() + ",1"));
  EXPECT_TRUE(log.Contains("ConsoleMessage: Network: " + ClientStats::GetNetworkInfo()));
}

TEST_F(ClientCoreTest, AConfiguredRegionAndServerConnectAtStartUpAndShowTheTitleScreen) {
  RecordingClient* core = MakeCore(MakeCamera());
  Step();
  EXPECT_TRUE(core->isFirstInstance());
  EXPECT_TRUE(ClientCore::createdFirstInstance);
  EXPECT_EQ(SpawnRoot::root.get(), core->gameObject());
  EXPECT_EQ(ClientStats::connectionAttempts, 1);
  EXPECT_EQ(core->connectingStage, ConnectingStage::ConnectingToServer);
  EXPECT_EQ(core->regionRaceCount, -1) << "no hub race";
  EXPECT_TRUE(log.Contains("Connecting to: " + ServerConfig::configData.serverIP + ":7000"));
  // No server list was fetched and no hub contacted: no server-list lines.
  EXPECT_EQ(HUDUI::chatMessages,
            std::vector<std::string>{"Connecting over UDP to " + ServerConfig::configData.serverIP + ":7000..."});
  ASSERT_TRUE(core->isInitialised());
  ASSERT_NE(core->sceneState, nullptr);
  EXPECT_EQ(SceneState::instance, core->sceneState.get());
  EXPECT_EQ(UIState::clientState, core->clientState.get());
  EXPECT_EQ(core->clientState->objClientCamera.get(), core->objCamera.get());
  // Five minutes at the configured 25 server frames a second.
  EXPECT_EQ(core->latencyTimes.capacity(), 25u * 300u);
  // Capacity rather than size is checked: the space is reserved at start-up, before anything is
  // recorded. With one frame time per 1/60 s frame, 600 entries span ten seconds.
  EXPECT_EQ(core->latencyTimesCircular.capacity(), 50u);
  EXPECT_EQ(core->frameTimesCircular.capacity(), 600u);

  StepUntilConnected(*core);
  const engine::Scene title = engine::SceneManager::GetSceneByName("TitleScreen");
  ASSERT_TRUE(title.isLoaded());
  // A scene can load and still have logged content errors, so the log is searched for them
  // separately.
  for (const engine::LogLine& line : log.lines()) {
    EXPECT_FALSE(line.level == engine::LogLevel::Error && line.text.starts_with("Content:")) << line.text;
  }
  bool versionShown = false;
  for (GameObject* root : title.GetRootGameObjects()) {
    // Passing true includes inactive children, so a label that is hidden at first is found too.
    // One matching label anywhere in the scene is enough.
    for (auto* label : root->GetComponentsInChildren<engine::UITextLabel>(true)) {
      versionShown |= label->text() == "v" + std::string(engine::Application::version());
    }
  }
  EXPECT_TRUE(versionShown) << "the title screen's version label is out of step with the application";
}

TEST_F(ClientCoreTest, StoredIdentityIsLoadedIntoTheClientState) {
  struct Case {
    bool stored;
    const char* consoleLine;
    const char* logLine;
  };
  // The log is not cleared between the cases, so each needs lines that the other does not produce;
  // otherwise the second could pass on the first one's output.
  for (const Case c : {Case{false, "ConsoleMessage: Welcome New Player!", "No nickname stored"},
                       Case{true, "ConsoleMessage: Loaded PlayerID 5@192.168.0.1", "Stored nickname: Ann"}}) {
    SCOPED_TRACE(c.consoleLine);
    ClientCore::ResetStatics();
    engine::PlayerPrefs::DeleteAll();
    if (c.stored) {
      engine::PlayerPrefs::SetInt("PlayerID", 5);
      // Preferences hold signed ints, and this value has its top bit set, so it is stored as a
      // negative number. The expected player ID below has it unsigned in the upper 32 bits with 5
      // in the lower; sign extension on the way back would break that.
      engine::PlayerPrefs::SetInt("ServerID", static_cast<int>(0xC0A80001u));
      engine::PlayerPrefs::SetString("Nickname", "Ann");
    }
    RecordingClient* core = MakeCore(MakeCamera());
    Step();
    EXPECT_TRUE(log.Contains(c.consoleLine));
    EXPECT_TRUE(log.Contains(c.logLine));
    EXPECT_EQ(core->clientState->playerID(), c.stored ? (uint64_t{0xC0A80001u} << 32 | 5u) : 0u);
    EXPECT_EQ(core->clientState->nickName, c.stored ? "Ann" : "");
    engine::Object::DestroyImmediate(core->gameObject());
  }
}

TEST_F(ClientCoreTest, HellosGoOutAtMostEveryHalfSecondUntilTheHandshakeCompletes) {
  RecordingClient* core = MakeCore(MakeCamera());
  for (int frame = 0; frame < 180; ++frame) Step();  // three seconds
  ASSERT_EQ(core->networkState(), NetworkClientState::Connected);

  EXPECT_EQ(Count(false), 0u) << "no state packet before the handshake";
  // Three seconds have room for more, but part of that time goes to connecting, so only a lower
  // bound is checked.
  ASSERT_GE(Count(true), 4u);
  // The earlier check that no state packets arrived makes every entry a hello, so neighbouring
  // entries can be compared directly.
  for (size_t i = 1; i < received.size(); ++i) {
    EXPECT_GT(received[i].time - received[i - 1].time, 0.5) << "hello " << i;
  }
}

TEST_F(ClientCoreTest, StatePacketsNeedTheHandshakeAndACamera) {
  RecordingClient* core = ConnectedCore();
  for (int frame = 0; frame < 10; ++frame) Step();
  EXPECT_EQ(Count(false), 10u) << "one state packet a frame";
  EXPECT_EQ(Count(true), 0u);
  const int16_t last = core->clientState->packetNumber;
  // Send times are kept in a ring indexed by packet number modulo its length, so the slot of the
  // latest packet must hold the latest send time.
  EXPECT_EQ(core->sentTimes[static_cast<size_t>(last % ClientStats::SentTimesLength)], core->timeLastSent);
  EXPECT_GT(core->timeLastSent, 0.0f);

  received.clear();
  core->objCamera = nullptr;
  for (int frame = 0; frame < 60; ++frame) Step();
  EXPECT_TRUE(received.empty()) << "neither a hello nor a state packet without a camera";
}

TEST_F(ClientCoreTest, WithoutSendingEveryFrameEvenServerFramesOrTheInterframeTimeStillSend) {
  RecordingClient* core = ConnectedCore();
  ASSERT_EQ(SceneState::instance, core->sceneState.get());
  ClientCore::sendInputEveryFrame = false;
  ASSERT_FLOAT_EQ(SceneState::interframeTime, 1.0f / 25);

  // Set by hand. The server sends no state, so the number stays even for all 30 frames, and odd
  // after it is set to 3.
  core->sceneState->frameCount = 2;
  for (int frame = 0; frame < 30; ++frame) Step();
  EXPECT_EQ(Count(false), 30u) << "every frame while the server frame is even";

  received.clear();
  core->sceneState->frameCount = 3;
  // Two frames make 0.033 s, short of 0.04, and three make 0.05, so 30 frames give 10 packets.
  for (int frame = 0; frame < 30; ++frame) Step();
  // 1/60 s frames: the interframe time of 1/25 s has passed on every third.
  EXPECT_EQ(Count(false), 10u);
}

TEST_F(ClientCoreTest, ConnectedFramesRecordTheirDurationFromFrameStartToFrameStart) {
  RecordingClient* core = ConnectedCore();
  core->frameTimesCircular.clear();
  for (int frame = 0; frame < 5; ++frame) Step();
  EXPECT_NEAR(ClientStats::timeFrame, kFrame, 1e-4);
  EXPECT_EQ(core->frameTimesCircular, (std::vector<int32_t>(5, 16))) << "milliseconds, truncated";

  // A swarm clone that updates first in a frame moves the shared frame start; the figure stays whole.
  for (int frame = 0; frame < 3; ++frame) {
    // This is the time the next frame will have, as if another core had already begun that frame.
    // A duration taken from the shared value alone would come out near zero.
    ClientCore::timeFrameStart = static_cast<float>(clock.Now() + kFrame);
    Step();
    EXPECT_NEAR(ClientStats::timeFrame, kFrame, 1e-4);
  }

  const size_t recorded = core->frameTimesCircular.size();
  // The size is noted just before the avatar is taken away, so any later growth must come from
  // frames without one.
  core->clientState->avatarID = -1;
  for (int frame = 0; frame < 5; ++frame) Step();
  EXPECT_EQ(core->frameTimesCircular.size(), recorded) << "no frame times without an avatar";
}

TEST_F(ClientCoreTest, TheSessionQualityVerdictComesOnceAfterThreeMinutes) {
  auto sink = std::make_shared<network_client_test::RecordingSink>();
  ClientAnalytics::app = sink;
  // Together with the sink this makes events observable: they land in the test's recorder.
  ClientAnalytics::analyticsInitialized = true;
  RecordingClient* core = ConnectedCore();

  core->clientState->avatarID = -1;
  // An arbitrary value below the limit. It must come back unchanged, so even one frame added to
  // the timer would show.
  ClientCore::SessionQualityEventTimer = 100;
  Step();
  EXPECT_EQ(ClientCore::SessionQualityEventTimer, 100) << "not counted without an avatar";
  core->clientState->avatarID = 0;

  struct Case {
    int32_t frameMillis;
    int32_t latencyMillis;
    bool sent;
  };
  // The first row is good on both figures, the next two fail on one each, and the last still
  // passes at 18 ms and 50 ms. Frames and latency must therefore both be good for the event to go
  // out.
  for (const Case c : {Case{10, 20, true}, Case{30, 20, false}, Case{10, 60, false}, Case{18, 50, true}}) {
    SCOPED_TRACE(std::to_string(c.frameMillis) + " ms frames, " + std::to_string(c.latencyMillis) + " ms latency");
    sink->events.clear();
    // Fills the whole ring so that values from the previous case cannot weigh on this verdict. The
    // latency ring below is filled for the same reason.
    for (int i = 0; i < ClientStats::FrameTimesCircularLength; ++i) core->RecordFrameTime(c.frameMillis, i);
    for (int i = 0; i < ClientStats::CircularLength; ++i) core->RecordLatency(c.latencyMillis, i);
    // The flag is static and set by the previous case; left set, it would suppress this case's
    // verdict.
    ClientCore::SessionQualityEventTriggered = false;
    // One and a half frames short of the three minutes: the second frame crosses them.
    ClientCore::SessionQualityEventTimer =
        static_cast<float>(ClientCore::SessionQualityEventTriggerDuration - 1.5 * kFrame);

    // The first step leaves the timer half a frame short and the second takes it half a frame
    // past, a margin that rounding cannot upset. The third shows that the verdict is not repeated.
    Step();
    EXPECT_FALSE(ClientCore::SessionQualityEventTriggered);
    Step();
    EXPECT_TRUE(ClientCore::SessionQualityEventTriggered);
    Step();
    EXPECT_EQ(sink->Count("QualitySession"), c.sent ? 1u : 0u);
  }
}

TEST_F(ClientCoreTest, ASecondCoreIsASwarmCloneThatSkipsTheFirstCoresStartUp) {
  GameObject* camera = MakeCamera();
  camera->transform()->SetPosition({1, 2, 3});
  RecordingClient* first = MakeCore(camera);
  Step();
  // Changed after the first core made its choice, so a second choice by the clone would overwrite
  // the 5 and be noticed.
  engine::QualitySettings::SetQualityLevel(5);
  engine::PlayerPrefs::SetString("Nickname", "Bot");

  ClientCore::swarm = true;
  GameObject* parent = GameObject::Create("Swarm");
  created.emplace_back(parent);
  RecordingClient* clone = MakeCore(camera, "Clone");
  // Done before the clone's first frame, since the private camera is made during that frame and
  // goes under the clone's parent at that moment.
  clone->transform()->SetParent(parent->transform());
  Step();

  EXPECT_TRUE(first->isFirstInstance());
  EXPECT_FALSE(clone->isFirstInstance());
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 5) << "no second quality choice";
  EXPECT_EQ(clone->latencyTimes.capacity(), 0u) << "no statistics buffers";
  EXPECT_EQ(SpawnRoot::root.get(), first->gameObject());
  int titleScreens = 0;
  for (int i = 0; i < engine::SceneManager::sceneCount(); ++i)
    titleScreens += engine::SceneManager::GetSceneAt(i).name() == "TitleScreen" ? 1 : 0;
  EXPECT_EQ(titleScreens, 1);

  // The clone watches through a private, inactive copy of the camera next to itself.
  GameObject* own = clone->objCamera.get();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, camera);
  EXPECT_EQ(own->name(), "SpawnerCamera");
  EXPECT_FALSE(own->activeSelf());
  EXPECT_EQ(own->transform()->parent(), parent->transform());
  EXPECT_EQ(own->transform()->position(), camera->transform()->position());
  // The stored nickname gets the current swarm number appended, which then moves on: Bot and 1
  // give Bot1, and the next clone would get 2.
  EXPECT_EQ(clone->clientState->nickName, "Bot1");
  EXPECT_EQ(ClientCore::swarmNextID, 2);
  EXPECT_EQ(ClientState::globalClientJoinAs, ClientState::JoinFlag_RequestPlayer);
  EXPECT_EQ(ClientStats::connectionAttempts, 2);

  clone->clientState->handshakeStage = HandshakeStage::Completed;
  clone->clientState->avatarID = 0;
  // Called directly, with the avatar that recording needs in place, so being a clone is what keeps
  // the list empty.
  clone->EndFrame();
  EXPECT_TRUE(clone->frameTimesCircular.empty()) << "a clone never records statistics";
}

TEST_F(ClientCoreTest, OrientationChangesReachTheCameraAndTheOrientationComponents) {
  GameObject* camera = MakeCamera();
  RecordingClient* core = MakeCore(camera);
  auto makeShown = [&](ActiveOnOrientation::Orientation orientation) {
    GameObject* object = GameObject::Create("Panel");
    created.emplace_back(object);
    auto* component = object->AddComponent<ActiveOnOrientation>();
    component->orientation = orientation;
    return object;
  };
  GameObject* wide = makeShown(ActiveOnOrientation::Orientation::Landscape);
  GameObject* tall = makeShown(ActiveOnOrientation::Orientation::Portrait);
  // Starts hidden and the other one visible, so the switch to portrait has to change both.
  tall->SetActive(false);

  // No field of view yet: the components hear of the orientation every time, the camera is left alone.
  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
  core->UpdateOrientation();
  core->UpdateOrientation();
  // The orientation is not stored while the field of view is -1, so the next call tries again
  // instead of treating the change as done.
  EXPECT_EQ(core->lastOrientation, engine::ScreenOrientation::AutoRotation);
  EXPECT_FALSE(wide->activeSelf());
  EXPECT_TRUE(tall->activeSelf()) << "found although inactive";
  EXPECT_FLOAT_EQ(camera->GetComponent<engine::Camera>()->fieldOfView(), 60);

  core->fieldOfView = 45;
  core->UpdateOrientation();
  EXPECT_EQ(core->lastOrientation, engine::ScreenOrientation::Portrait);
  EXPECT_FLOAT_EQ(camera->GetComponent<engine::Camera>()->fieldOfView(), 45);
  EXPECT_EQ(log.Count("Device orientation changed"), 1u);
  core->calls.clear();
  core->UpdateOrientation();
  EXPECT_TRUE(core->calls.empty()) << "nothing to do until something changes";

  // The components found are kept until a scene has loaded, which alone counts as a change.
  GameObject* later = makeShown(ActiveOnOrientation::Orientation::Landscape);
  later->SetActive(false);
  // LandscapeRight has to match components set to Landscape.
  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight);
  core->UpdateOrientation();
  EXPECT_TRUE(wide->activeSelf());
  EXPECT_FALSE(tall->activeSelf());
  EXPECT_FALSE(later->activeSelf()) << "not among the components found before";
  // The orientation stays the same for the next call, so this flag alone causes the new search
  // that finds the third panel.
  SceneState::loadedScene = true;
  core->UpdateOrientation();
  EXPECT_TRUE(later->activeSelf());
  EXPECT_TRUE(core->wasSceneLoadedOnLastOrientationChange);
}

TEST_F(ClientCoreTest, NetworkChangesAreLoggedWithTheFrame) {
  RecordingClient* core = MakeCore(MakeCamera());
  // No frame has run: activation already created the client state, so the count can be set and
  // appears in the line as 42.
  core->clientState->frameCount = 42;
  core->OnNetworkChanged();
  // An identical second notice is logged and counted again; repeats are not merged.
  core->OnNetworkChanged();
  const std::string line = "NetChanged,42," + ClientStats::GetNetworkInfo();
  EXPECT_EQ(core->networkChangedLog, line + "\n" + line + "\n");
  EXPECT_EQ(core->networkChangedCount, 2);
  EXPECT_EQ(log.Count("ConsoleMessage: " + line), 2u);
}

TEST_F(ClientCoreTest, ASecondSetUpReplacesTheConnectionAndHandsTheRegistryToTheNewDecoder) {
  RecordingClient* core = MakeCore(MakeCamera());
  StepUntilConnected(*core);
  // Kept only to compare addresses. The state it points to is replaced by the next call, so it
  // must not be dereferenced afterwards.
  const ClientState* firstState = core->clientState.get();

  core->InitialiseConnection();
  EXPECT_EQ(ClientStats::connectionAttempts, 2);
  EXPECT_NE(core->clientState.get(), firstState);
  // The old decoder goes away during the replacement. If its removal cleared the instance after
  // the new one had registered, this would be null.
  EXPECT_EQ(SceneState::instance, core->sceneState.get()) << "the new decoder owns the registry";
  EXPECT_EQ(core->sceneState->clientState, core->clientState.get());
  EXPECT_EQ(UIState::clientState, core->clientState.get());
  // Shows that the replacement really connects to the same server.
  StepUntilConnected(*core);
}
