// The core's receive dispatch and recovery: messages are fed to the handler through the network
// client's reader, connection attempts run on an in-memory network nobody answers, and leaving the game
// scene is recorded instead of loading the picker.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "connection/ClientCore.h"
#include "connection/NetworkClient.h"
#include "connection/NetworkClientFixture.h"
#include "connection/QuietClientCore.h"
#include "connection/RegionConfig.h"
#include "connection/ServerConfig.h"
#include "diagnostics/ClientAnalytics.h"
#include "events/EventType.h"
#include "events/VantrelSyncTransform.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Application.h"
#include "platform/transport/InMemoryNetwork.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/PredictPosRotScale.h"
#include "replication/SceneStateClient.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/StatePacketBuilder.h"

namespace {

using test_support::StatePacketBuilder;

// The core with the frame loop left to the test: no start-up, no per-frame work of its own.
class ReceiveClient : public QuietClientCore {
  VANTREL_TYPE(ReceiveClient, QuietClientCore)

 public:
  // Left empty so that the fixture can build the state, network client and stage by hand, and so
  // that a frame does only what a test asks for.
  void Start() override {}
  using ClientCore::OnApplicationPause;

 protected:
  void Awake() override {}
  void Update() override {}
};

// One dialog as the headless HUD reported it. The position of a button is the number that answers
// it, so for Update and Not now, 0 means Update.
struct Dialog {
  std::string text;
  std::vector<std::string> buttons;
};

class ClientCoreReceiveTest : public test_support::EngineTest {
 protected:
  ClientCoreReceiveTest() {
    // Clears what an earlier test left in the statics. It has to come before the hooks below are
    // installed, because it also removes the dialog and scene hooks and resets the network
    // client's statics.
    ResetAll();
    analytics = std::make_shared<network_client_test::RecordingSink>();
    ClientAnalytics::app = analytics;
    ClientAnalytics::analyticsInitialized = true;
    ServerConfig::configData.serverIP = "10.0.0.9";
    ServerConfig::configData.serverPort = 7000;
    // Whatever transport is asked for, the attempt gets an in-memory interface, so the counter
    // shows how many connections were started without a socket being opened.
    NetworkClient::interfaceFactory = [this](TransportKind, const engine::transport::NetworkSettings&,
                                             const engine::transport::SecureClientSettings&, const engine::Clock*) {
      ++attempts;
      return network.CreateInterface();
    };
    HUDUI::onHeadlessDialog = [this](const std::string& text, const std::vector<std::string>& buttons) {
      dialogs.push_back({text, buttons});
    };
    // The core destroys itself on the way out: what it was is read here, while it still exists.
    ClientCore::onLeaveForScene = [this](const std::string& scene) {
      leftFor.push_back(scene);
      stageWhenLeaving = client->connectingStage;
    };
    // Returning true reports the launch as successful; the address is only kept for comparison.
    engine::Application::SetUrlLauncher([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });

    NewClient();
  }

  // A first core connecting to the server, its decoder fresh; replaces the previous one and what it left.
  void NewClient() {
    // Destroyed at once rather than at the end of the frame, so the old core has finished its
    // clean-up before the counters, events and log are reset for the new one.
    if (client != nullptr) engine::Object::DestroyImmediate(client->gameObject());
    ClientStats::connectionFails = 0;
    ClientStats::connectionSucceeded = 0;
    ClientStats::reconnectionAttempts = 0;
    dialogs.clear();
    analytics->events.clear();
    log.Clear();
    engine::GameObject* object = engine::GameObject::Create("Client");
    client = object->AddComponent<ReceiveClient>();
    client->recordStats = true;
    client->AllocateStats(60);
    client->clientState = std::make_unique<ClientState>();
    // Takes a plain pointer to the client state, so the state has to exist first.
    client->sceneState = std::make_unique<SceneStateClient>(60, client->clientState.get(), nullptr);
    client->networkClient = std::make_unique<NetworkClient>(&clock);
    // Set by hand because the start-up that would normally lead to this stage is switched off.
    client->connectingStage = ConnectingStage::ConnectingToServer;
  }
  // The hooks capture this fixture and live in statics, so they are removed here, before the
  // members they write to are gone.
  ~ClientCoreReceiveTest() override {
    client = nullptr;
    ResetAll();
  }

  static void ResetAll() {
    test_support::ResetReceiverStatics();
    ClientAnalytics::ResetStatics();
    NetworkClient::ResetStatics();
    RegionConfig::ResetStatics();
    ServerConfig::ResetStatics();
    engine::Application::ResetStatics();
    HUDUI::onHeadlessDialog = nullptr;
    ClientCore::onLeaveForScene = nullptr;
  }

  ClientState& state() { return *client->clientState; }

  // One message through the receive handler, as the network pump hands it over.
  void Deliver(std::span<const uint8_t> message) {
    // The handler takes its input from the network client's reader, so the message is planted
    // there. An empty reader is put back afterwards so that nothing later reads this message
    // again.
    client->networkClient->reader = PacketReader(message);
    client->OnDataReceivedCallback();
    client->networkClient->reader = PacketReader();
  }
  // Lets a test write a bare stage byte, as in Deliver({7}). The bytes are copied into a vector
  // because the other overload needs a span over contiguous storage.
  void Deliver(std::initializer_list<uint8_t> message) {
    const std::vector<uint8_t> bytes(message);
    Deliver(std::span<const uint8_t>(bytes));
  }
  // Builds an empty state packet that acknowledges the client packet numbered echo. The server
  // frame goes up with each call, starting at 101, so a later packet is never older than the one
  // before.
  void DeliverState(int16_t echo) {
    ClientCore::timeFrameStart = static_cast<float>(clock.Now());  // as the core's frame would
    StatePacketBuilder b;
    b.Header(echo, ++serverFrame).NoEvents().Replaced({}).ObjectsInView(0);
    Deliver(b.bytes());
  }

  // The request field that the next hello carries.
  int16_t HelloRequest() {
    // Writes a real hello into a scratch buffer and reads its first two bytes, low byte first. The
    // cast restores the sign: FF FF gives 65535 as an int and -1 as the result.
    std::array<uint8_t, 512> buffer{};
    PacketWriter writer{std::span<uint8_t>(buffer)};
    state().WriteHello(writer, {});
    return static_cast<int16_t>(buffer[0] | (buffer[1] << 8));
  }

  size_t Events(std::string_view name) const { return analytics->Count(name); }
  std::string FailureReason() const {
    for (const auto& e : analytics->events) {
      if (e.name == "ConnectionFailed") return e.parameters.at(0).second;
    }
    return "<none>";
  }

  // Goes through the interface factory and so counts as one attempt; tests that count reconnects
  // set the counter back to 0 afterwards.
  void MakeConnecting() { client->networkClient->Connect("10.0.0.9", 7000); }
  // The transport reports the connection closed.
  void LoseTransport() { client->networkClient->OnDestroy(); }

  // Shares the fixture's clock, so network time advances only when a test moves that clock.
  engine::transport::InMemoryNetwork network{&clock};
  std::shared_ptr<network_client_test::RecordingSink> analytics;
  ReceiveClient* client = nullptr;
  std::vector<Dialog> dialogs;
  std::vector<std::string> leftFor;
  // Starts at a stage the leaving tests do not expect, so a hook that never ran cannot pass for a
  // correct departure.
  ConnectingStage stageWhenLeaving = ConnectingStage::DownloadingConfig;
  std::vector<std::string> opened;
  int attempts = 0;
  int32_t serverFrame = 100;
};

}  // namespace

VANTREL_REFLECT(ReceiveClient) {}

TEST_F(ClientCoreReceiveTest, FirstMessageRejectedRequestsARestartAndStillConnects) {
  MakeConnecting();
  // Chat lines are static and NewClient does not clear them, while the check below compares the
  // whole list.
  HUDUI::ClearChatMessages();
  Deliver({7});  // the server refused the header

  // A rejected header is not fatal the first time: the client raises a restart request, which the
  // next hello carries, and sets its own stage back to the beginning.
  EXPECT_TRUE(state().restartHandshakeRequest);
  EXPECT_EQ(HandshakeStage::MovingObjectList, state().handshakeStage) << "the restarted handshake starts at 0";
  EXPECT_EQ(ClientState::RequestRestartHandshake, HelloRequest());
  EXPECT_TRUE(log.Contains("Requesting Handshake restart"));
  EXPECT_EQ(std::vector<std::string>{"Requesting Handshake restart"}, HUDUI::chatMessages);
  EXPECT_EQ(1u, Events("HandsakeFAIL_A"));

  // Any first message proves that the server answers, so even a refusal moves the core to
  // Connected.
  EXPECT_EQ(ConnectingStage::Connected, client->connectingStage);
  EXPECT_TRUE(client->connectedMessageShown);
  EXPECT_EQ(1u, log.Count("ConsoleMessage: Connected to 10.0.0.9:7000"));
  EXPECT_EQ(1u, Events("ConnectionEstablished"));

  // The connected line belongs to the first message alone; a second rejection must not print it
  // again.
  Deliver({7});
  EXPECT_EQ(1u, log.Count("Connected to"));
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(ClientCoreReceiveTest, TheConnectedLineNamesThePortOfTheTransportInUse) {
  // Plain UDP on the base port, DTLS, WebSocket and secure WebSocket above it.
  for (int32_t counter = 0; counter < 4; ++counter) {
    SCOPED_TRACE(counter);
    NewClient();
    // Has to follow NewClient, which zeroes it. Connect is still given port 7000, and the expected
    // port comes from this counter: with 2 the line names 7002.
    ClientStats::reconnectionAttempts = counter;
    MakeConnecting();
    Deliver({7});
    EXPECT_EQ(1u, log.Count("ConsoleMessage: Connected to 10.0.0.9:" + std::to_string(7000 + counter)));
  }
}

TEST_F(ClientCoreReceiveTest, PendingRestartToleratesOneHundredAndOneRejectionsAndFailsOnTheNext) {
  // Raises the restart request. The next 101 rejections are tolerated as answers to hellos sent
  // before the server saw it, so the failure comes with message 103 in total.
  Deliver({7});
  for (int i = 0; i < 101; ++i) Deliver({7});
  EXPECT_EQ(0, ClientStats::connectionFails);
  EXPECT_FALSE(state().disconnectRequest);
  EXPECT_TRUE(dialogs.empty());

  Deliver({7});
  // Giving up does three things at once: it counts one failure, asks the server to disconnect and
  // shows one dialog. The disconnect request then keeps later rejections from being counted again.
  EXPECT_EQ(1, ClientStats::connectionFails);
  EXPECT_TRUE(state().disconnectRequest);
  EXPECT_TRUE(log.Contains("ConsoleMessage: Handshake ERROR: aborting @ stage ConnectionRefused_BadHeader"));
  ASSERT_EQ(1u, dialogs.size());
  EXPECT_EQ("Handshake error while connecting!\nStage: ConnectionRefused_BadHeader", dialogs[0].text);
  EXPECT_EQ(1u, Events("HandsakeFAIL_B"));

  Deliver({7});  // the disconnect is on its way: nothing more
  EXPECT_EQ(1, ClientStats::connectionFails);
}

// The lost handshake is started over by the server from stage 0 while state packets may still stream in:
// the client must take the new handshake in order and keep asking until its first message arrives.
TEST_F(ClientCoreReceiveTest, RestartedHandshakeIsFollowedToTheEnd) {
  // Starts from a client that had finished its handshake and shown its connected line, so the
  // restart has to undo a completed stage.
  state().handshakeStage = HandshakeStage::Completed;
  client->connectedMessageShown = true;
  Deliver({7});
  ASSERT_TRUE(state().restartHandshakeRequest);

  for (int i = 0; i < 5; ++i) DeliverState(1);
  EXPECT_EQ(ClientState::RequestRestartHandshake, HelloRequest()) << "ignored state packets do not cancel it";

  // Begins a handshake message with its stage byte; the caller appends the body that belongs to
  // the stage.
  const auto stage = [](HandshakeStage s) { return StatePacketBuilder().Byte(static_cast<uint8_t>(s)); };
  // The first message of the new handshake is what ends the request: the hello goes back to 0 and
  // the client expects the next stage.
  Deliver(stage(HandshakeStage::MovingObjectList).UShort(0).UShort(0).bytes());
  EXPECT_FALSE(state().restartHandshakeRequest);
  EXPECT_EQ(0, HelloRequest());
  EXPECT_EQ(HandshakeStage::StationaryObjectList, state().handshakeStage);

  // The remaining stages follow in the order the client expects them, with empty lists except for
  // the avatar, which needs a full event.
  Deliver(stage(HandshakeStage::StationaryObjectList).UShort(0).UShort(0).bytes());
  Deliver(stage(HandshakeStage::PersistentEvents).UShort(0).UShort(0).bytes());
  StatePacketBuilder avatar = stage(HandshakeStage::Avatar);
  avatar.Byte(static_cast<uint8_t>(VantrelSync::EventType::Avatar)).Short(-1).Short(4).Int(42).Int(0x0100007F);
  avatar.Float(1).Float(2).Float(3).Float(0).Float(0).Float(0).Byte(1);
  Deliver(avatar.bytes());
  Deliver(stage(HandshakeStage::LastAnimations).UShort(0).UShort(0).bytes());
  Deliver(stage(HandshakeStage::Nicknames).UShort(0).UShort(0).bytes());

  EXPECT_TRUE(state().doneHandshake());
  // The restarted handshake counts as one success and reports HandsakeOK_B, not HandsakeOK_A; the
  // rejection that began it is not counted as a failure.
  EXPECT_EQ(1, ClientStats::connectionSucceeded);
  EXPECT_EQ(1u, Events("HandsakeOK_B"));
  EXPECT_EQ(0u, Events("HandsakeOK_A"));
  EXPECT_EQ(0, ClientStats::connectionFails);
}

TEST_F(ClientCoreReceiveTest, TerminalStagesShowTheirDialogs) {
  struct Case {
    uint8_t stage;
    std::string text;
    std::vector<std::string> buttons;
    std::string reason;
    // Whether the log also gets the "aborting" line. Of these stages only 8 writes it; the
    // refusals 9 to 12 and the unnamed 13 show just their dialog.
    bool abortLine;
  };
  const std::vector<Case> cases = {
      {8, "Handshake error while connecting!\nStage: ServerDisconnected", {"OK"}, "ServerDisconnected", true},
      {9,
       "Connection Refused:\nYou need to update your client app to join this server",
       {"Update", "Not now"},
       "You need to update your client app to join this server",
       false},
      {10,
       "Connection Refused:\nThe server is full\nTry again later or another server",
       {"OK"},
       "The server is full\nTry again later or another server",
       false},
      {11, "Connection Refused:\nThe server is shutting down", {"OK"}, "The server is shutting down", false},
      {12, "Connection Refused:\nYou were kicked from the server", {"OK"}, "You were kicked from the server", false},
      {13, "Handshake error while connecting!\nStage: 13", {"OK"}, "unknown", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stage));
    // A new core for each stage is needed because the disconnect request left by one case would
    // silence the next, and the recorded failure reason is taken from the first event.
    NewClient();
    Deliver({c.stage});

    EXPECT_EQ(1, ClientStats::connectionFails);
    EXPECT_TRUE(state().disconnectRequest);
    ASSERT_EQ(1u, dialogs.size());
    EXPECT_EQ(c.text, dialogs[0].text);
    EXPECT_EQ(c.buttons, dialogs[0].buttons);
    // Analytics gets the bare reason without the "Connection Refused:" heading. A stage without a
    // name is shown by number in the dialog but reported as "unknown".
    EXPECT_EQ(c.reason, FailureReason());
    EXPECT_EQ(1u, Events("HandsakeFAIL_A"));
    EXPECT_EQ(c.abortLine, log.Contains("Handshake ERROR: aborting @ stage"));
    EXPECT_EQ(ConnectingStage::Connected, client->connectingStage) << "the first message still connects";
  }
}

TEST_F(ClientCoreReceiveTest, VersionRefusalAnswersOpenTheStoreOrJustLeave) {
  struct Case {
    // Index of the chosen button: 0 is Update and opens the store page, 1 is Not now and opens
    // nothing. Both lead to the world picker.
    int answer;
    std::vector<std::string> opened;
  };
  const std::string store = "https://play.google.com/store/apps/details?id=com.vantrel.client";
  for (const Case& c : {Case{0, {store}}, Case{1, {}}}) {
    SCOPED_TRACE(c.answer);
    NewClient();
    opened.clear();
    leftFor.clear();
    // Set before the message arrives, because the dialog is answered while the message is being
    // handled: the checks below follow without a frame in between.
    HUDUI::headlessDialogAnswer = c.answer;
    Deliver({9});  // the transport has already gone: the way out does not wait

    EXPECT_EQ(c.opened, opened);
    EXPECT_EQ(!c.opened.empty(), log.Contains("ConsoleMessage: OpenStoreURL: " + store));
    EXPECT_EQ(std::vector<std::string>{"WorldPicker"}, leftFor);
    // The object is only marked for destruction here, so the core can still be read until the
    // frame ends.
    EXPECT_TRUE(client->gameObject()->IsDestroyPending());
  }
}

TEST_F(ClientCoreReceiveTest, StorePageAddressCarriesTheApplicationIdentifier) {
  // This address already has a query, so the identifier must be joined with "&"; a second "?"
  // would break the link.
  ClientCore::storePageURL = "https://store.example/app?lang=en";
  EXPECT_EQ("https://store.example/app?lang=en&id=com.vantrel.client", ClientCore::GetStoreURL());
}

TEST_F(ClientCoreReceiveTest, FailedConnectReconnectsOverTheNextTransportOrAlerts) {
  struct Case {
    uint8_t reason;
    // Whether the server list was ever fetched. It shows that the device is online, so it picks
    // the ending of the alert and is required for a silent reconnect.
    bool hubList;
    // Reconnects already made. With reason 2 and a fetched list, 0, 1 and 2 each start another
    // attempt and raise the counter by one; at 3 the transports have been tried and the player is
    // told.
    int32_t attemptsBefore;
    std::string alert;  // empty: a silent reconnect
  };
  const std::string fetched = "\n(Fetched Server List OK)";
  const std::string offline = "\n(Can't get Server List either\n - Are you offline?)";
  const std::string vpn = "Unable to reach Server.\nTry disabling VPN or connect to another network.";
  const std::vector<Case> cases = {
      {2, true, 0, ""},
      {2, true, 1, ""},
      {2, true, 2, ""},
      {2, true, 3, vpn + fetched},
      {2, false, 0, vpn + offline},
      {0, false, 0, "Unable to reach Server.\nCheck your network connection." + offline},
      {1, true, 0, "Unable to reach Server.\nReason given: Timeout" + fetched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reason) + " after " + std::to_string(c.attemptsBefore));
    NewClient();
    attempts = 0;
    RegionConfig::hasEverDownloaded = c.hubList;
    ClientStats::reconnectionAttempts = c.attemptsBefore;
    // No connection is really attempted: the reason is planted on an idle network client, and one
    // poll finds it not connected while the stage still says ConnectingToServer.
    client->networkClient->disconnectReason = c.reason;
    client->UpdateConnection();

    const std::string name = c.reason == 2 ? "MaxConnectionAttempts" : c.reason == 1 ? "Timeout" : "Default";
    EXPECT_TRUE(log.Contains("ConsoleMessage: Failed to connect! " + name));
    if (c.alert.empty()) {
      EXPECT_TRUE(dialogs.empty());
      EXPECT_EQ(c.attemptsBefore + 1, ClientStats::reconnectionAttempts);
      EXPECT_EQ(1, attempts) << "a new attempt started";
      EXPECT_EQ(ConnectingStage::ConnectingToServer, client->connectingStage);
    } else {
      ASSERT_EQ(1u, dialogs.size());
      EXPECT_EQ(c.alert, dialogs[0].text);
      EXPECT_EQ(std::vector<std::string>{"OK"}, dialogs[0].buttons);
      EXPECT_EQ(name, FailureReason());
      EXPECT_EQ(0, attempts);
      // After an alert the stage has left ConnectingToServer, and no new attempt was started.
      EXPECT_EQ(ConnectingStage::FailedToConnect, client->connectingStage);
    }
  }
}

TEST_F(ClientCoreReceiveTest, SwarmCloneFailedConnectNeitherReconnectsNorAlerts) {
  // The reason, list and counter are those of the first silent reconnect above, so this flag alone
  // makes the difference. A clone stops at FailedToConnect without troubling the player.
  client->recordStats = false;
  client->networkClient->disconnectReason = 2;
  RegionConfig::hasEverDownloaded = true;
  client->UpdateConnection();
  EXPECT_EQ(ConnectingStage::FailedToConnect, client->connectingStage);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_EQ(0, attempts);
}

TEST_F(ClientCoreReceiveTest, StoppedFeedIsFlaggedOnceAndShowsOneDialogAfterTenSeconds) {
  struct Case {
    double stoppedSeconds;
    size_t dialogs;
  };
  // Both waits are long enough to flag the interruption, but only 11 s passes the ten-second limit
  // for the dialog. In steps of 0.5 s they take 10 and 22 frames.
  for (const Case& c : {Case{5, 0}, Case{11, 1}}) {
    SCOPED_TRACE(c.stoppedSeconds);
    NewClient();
    state().handshakeStage = HandshakeStage::Completed;
    // The second round shows that resuming states re-arms both the flag and the dialog: after it
    // the count is 2 and, for 11 s, two dialogs were shown.
    for (int round = 1; round <= 2; ++round) {
      client->sceneState->timeLastServerStateReceived = static_cast<float>(clock.Now());
      for (double t = 0; t < c.stoppedSeconds; t += 0.5) {
        Frame(0.5);
        client->UpdateState();
      }
      EXPECT_TRUE(client->connectionInterrupted);
      EXPECT_EQ(round, client->connectionInterruptedCount);
      EXPECT_EQ(c.dialogs * static_cast<size_t>(round), dialogs.size()) << "one dialog per interruption";

      client->sceneState->timeLastServerStateReceived = static_cast<float>(clock.Now());  // states resume
      client->UpdateState();
      EXPECT_FALSE(client->connectionInterrupted);
      EXPECT_FALSE(client->showingInterruptedDialog);
      // Closing is logged only when a dialog was open, so the 5 s case expects no such line at
      // all.
      EXPECT_EQ(c.dialogs * static_cast<size_t>(round), log.Count("Dialog closed"));
    }
    if (c.dialogs > 0) {
      EXPECT_EQ("Server connection down.\nEither your internet is down or the server crashed.", dialogs[0].text);
      EXPECT_EQ((std::vector<std::string>{"Quit", "Wait"}), dialogs[0].buttons);
    }
  }
}

TEST_F(ClientCoreReceiveTest, AFrameWithAnInterruptedFeedNeitherSynchronisesNorRecordsItsFrameTime) {
  state().handshakeStage = HandshakeStage::Completed;
  state().avatarID = 0;
  engine::GameObject* mover = engine::GameObject::Create("Mover");
  const int16_t id = mover->AddComponent<VantrelSync::VantrelSyncTransform>()->objId;
  // The id is used as an array index below, so an object that got no id must stop the test here.
  ASSERT_GE(id, 0);
  struct Case {
    double feedAge;  // seconds since the last server state
    bool interrupted;
  };
  // The two ages lie on either side of the limit: 0.25 s still counts as a running feed, 0.35 s as
  // an interrupted one.
  for (const Case& c : {Case{0.25, false}, Case{0.35, true}}) {
    SCOPED_TRACE(c.feedAge);
    // The newest entry puts the object at the target; a synchronised frame moves it there.
    PredictPosRotScale& st = SceneStateClient::visibleObjectsState[static_cast<size_t>(id)];
    st.currentFrame = client->sceneState->frameCount;
    st.lastPosFrame = st.currentFrame;
    st.posB = engine::Vector3(4, 5, 6);
    // Put back in each case, since the synchronised case leaves the object at the target and the
    // interrupted one must find it still at zero.
    mover->transform()->SetPosition(engine::Vector3::zero());
    const size_t frameTimes = client->frameTimesCircular.size();

    Frame();
    // Set after the frame has advanced the clock, so the age seen by UpdateState is the one in the
    // case.
    client->sceneState->timeLastServerStateReceived = static_cast<float>(clock.Now() - c.feedAge);
    client->UpdateState();

    EXPECT_EQ(client->connectionInterrupted, c.interrupted);
    EXPECT_EQ(mover->transform()->position(), c.interrupted ? engine::Vector3::zero() : st.posB);
    EXPECT_EQ(client->frameTimesCircular.size(), frameTimes + (c.interrupted ? 0 : 1));
  }
}

TEST_F(ClientCoreReceiveTest, LatencyIsSampledOncePerRecordedSendTime) {
  state().handshakeStage = HandshakeStage::Completed;
  state().avatarID = 3;
  client->connectedMessageShown = true;
  struct Step {
    int16_t echo;
    // Seconds between sending and the echo, which become milliseconds in the latency: 0.120 gives
    // 120.
    float sentAgo;  // 0: no send time recorded for it
    int32_t latency;
    int32_t spikes;
    bool spiking;
  };
  // A spike counts once however long it lasts. 250 starts the first, 300 continues it, 100 ends it
  // and 201 starts the second, so the count goes 1, 1, 1, 2.
  const std::vector<Step> steps = {
      {7, 0.120f, 120, 0, false},    {7, 0, 120, 0, false},      // the slot was used: no second sample
      {8, 0.250f, 250, 1, true},     {9, 0.300f, 300, 1, true},  // the same spike
      {-5, 0, 300, 1, true},                                     // no packet has a negative number
      {1809, 0.100f, 100, 1, false}, {10, 0.201f, 201, 2, true},
  };
  std::vector<int32_t> samples;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.echo);
    Frame(1.0);
    if (s.sentAgo > 0) {
      // Send times live in a ring indexed by packet number modulo its length, so large numbers
      // reuse slots. Planting the time here stands for the client having sent that packet.
      client->sentTimes[static_cast<size_t>(s.echo % ClientStats::SentTimesLength)] =
          static_cast<float>(clock.Now()) - s.sentAgo;
    }
    DeliverState(s.echo);
    EXPECT_EQ(s.latency, client->latency);
    // Only a step with a send time may add a sample; a repeated or negative echo must leave both
    // the list and the last latency as they were.
    if (s.sentAgo > 0) samples.push_back(s.latency);
    EXPECT_EQ(samples, client->latencyTimes);
    EXPECT_EQ(s.spikes, client->lagSpikesCount);
    EXPECT_EQ(s.spiking, client->lagSpiking);
    // Using a sample empties its slot, which is why the second echo of 7 adds nothing. Negative
    // echoes are left out because their remainder would be a negative index.
    if (s.echo > 0) {
      EXPECT_EQ(0.0f, client->sentTimes[static_cast<size_t>(s.echo % ClientStats::SentTimesLength)]);
    }
  }
}

TEST_F(ClientCoreReceiveTest, InterframeTimeIsRecordedBetweenStatesOnceAnAvatarIsAssigned) {
  state().handshakeStage = HandshakeStage::Completed;
  client->connectedMessageShown = true;
  DeliverState(1);
  Frame(0.05);
  DeliverState(2);
  // The 50 ms between the first two states are dropped because no avatar is assigned.
  EXPECT_TRUE(client->interframeTimes.empty()) << "no avatar yet";

  state().avatarID = 3;
  // The first recorded gap is 40, not 90: the arrival time of the second state was kept even
  // though its own gap was not recorded.
  Frame(0.04);
  DeliverState(3);
  Frame(0.06);
  DeliverState(4);
  EXPECT_EQ((std::vector<int32_t>{40, 60}), client->interframeTimes);
}

TEST_F(ClientCoreReceiveTest, ErrorInTheHandlerEndsOnlyThatMessage) {
  // One listener throws a standard exception, whose text is logged, and one throws an int, which
  // has no text and becomes "unknown error". Neither may escape the handler.
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[] { throw std::runtime_error("listener broke"); }, "OnDataReceivedCallback exception: listener broke"},
      {[] { throw 42; }, "OnDataReceivedCallback exception: unknown error"},
  };
  for (const auto& [listener, line] : cases) {
    SCOPED_TRACE(line);
    NewClient();
    client->dataReceivedCallback.Add(listener);
    // Stage 0 followed by two zero shorts, a valid and empty object list, so the error can come
    // only from the listener.
    Deliver({0, 0, 0, 0, 0});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, line));
    EXPECT_FALSE(client->connectedMessageShown) << "the steps after the error did not run";
  }
}

TEST_F(ClientCoreReceiveTest, SwarmCloneReconnectsAtMostFiveTimesThenGivesUp) {
  ClientCore::swarm = true;
  client->recordStats = false;
  for (int failure = 1; failure <= 6; ++failure) {
    SCOPED_TRACE(failure);
    // Each round is one full cycle: the server drops the clone, the transport closes and the next
    // frame reconnects. Without closing the transport the reconnect would keep waiting.
    Deliver({8});
    EXPECT_EQ(failure, client->swarmReconnectAttempts);
    LoseTransport();
    Frame();
  }
  EXPECT_EQ(5u, log.Count(engine::LogLevel::Warning, "=> reconnecting..."));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                           "Handshake ERROR: client=-1 stage=ServerDisconnected swarmReconnectAttempts=1 => "
                           "reconnecting..."));
  EXPECT_EQ(1u, log.Count(engine::LogLevel::Error,
                          "Handshake ERROR: client=-1 stage=ServerDisconnected swarmReconnectAttempts=6 => giving up"));
  // Six failures give five attempts: failures 1 to 5 reconnect and the sixth gives up.
  EXPECT_EQ(5, attempts);
  EXPECT_EQ(5, ClientStats::reconnectionAttempts);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(ClientCoreReceiveTest, ReconnectStartsTheNewConnectionAfresh) {
  ClientCore::swarm = true;
  client->recordStats = false;
  MakeConnecting();
  // Drops the attempt counted by the connection just made, so that the counter shows reconnects
  // alone.
  attempts = 0;
  Deliver({10});
  ASSERT_TRUE(state().disconnectRequest);
  Frames(3);
  EXPECT_EQ(0, attempts) << "waits for the old connection to close";

  LoseTransport();
  Frame();
  EXPECT_EQ(1, attempts);
  EXPECT_TRUE(log.Contains("ConsoleMessage: Disconnected client -1 reason=Default"));
  // The request belongs to the old connection. Carried over, it would make the first hello of the
  // new one ask the server to disconnect again.
  EXPECT_FALSE(state().disconnectRequest) << "the new connection must not ask to leave";
  EXPECT_EQ(HandshakeStage::MovingObjectList, state().handshakeStage);
  EXPECT_EQ(0, HelloRequest());
}

TEST_F(ClientCoreReceiveTest, LeavingForTheWorldPickerWaitsForTheTransport) {
  MakeConnecting();
  client->connectingStage = ConnectingStage::Connected;
  // Set by hand because start-up is switched off; otherwise the check that leaving clears it would
  // prove nothing.
  ClientCore::createdFirstInstance = true;
  client->RequestDisconnectThenLoadWorldPicker();
  EXPECT_TRUE(log.Contains("DisconnectThenLoadWorldPicker()"));
  EXPECT_TRUE(state().disconnectRequest);
  EXPECT_EQ(ConnectingStage::Disconnecting, client->connectingStage);
  Frames(3);
  // The server still has to hear the disconnect request, so the scene must not change while the
  // transport is open.
  EXPECT_TRUE(leftFor.empty());

  // The reference turns null when the object is destroyed, so this can be checked without touching
  // the raw pointer, which dangles after the frame.
  engine::Ref<ReceiveClient> core = client;
  LoseTransport();
  Frame();
  EXPECT_EQ(std::vector<std::string>{"WorldPicker"}, leftFor);
  EXPECT_EQ(ConnectingStage::Disconnected, stageWhenLeaving);
  EXPECT_FALSE(core) << "the core's object is destroyed";
  client = nullptr;
  EXPECT_FALSE(ClientCore::createdFirstInstance);
}

TEST_F(ClientCoreReceiveTest, LeavingForTheRegionPickerDoesNotWait) {
  MakeConnecting();
  ClientCore::createdFirstInstance = true;
  ClientCore::swarm = true;
  // Unlike the way to the world picker, this leaves within the call, so the checks need no frame
  // and the core is still readable. Swarm mode is switched off as well.
  client->DisconnectThenLoadRegionPicker();
  EXPECT_EQ(std::vector<std::string>{"RegionPicker"}, leftFor);
  EXPECT_EQ(ConnectingStage::Disconnected, client->connectingStage);
  EXPECT_FALSE(ClientCore::createdFirstInstance);
  EXPECT_FALSE(ClientCore::swarm);
  EXPECT_TRUE(client->gameObject()->IsDestroyPending());
}

TEST_F(ClientCoreReceiveTest, ReturningFromTheBackgroundReloadsOnlyALostConnection) {
  struct Case {
    const char* name;
    // Seconds in the background. With the transport alive, 20 s without a state is accepted and 50
    // s is not; with the transport gone, 20 s is already enough to reload.
    double away;
    bool transportAlive;
    bool pausing;
    bool sceneLoaded;
    bool reloads;
  };
  const std::vector<Case> cases = {
      {"50 s without state", 50, true, false, true, true},
      {"20 s, still connected", 20, true, false, true, false},
      {"20 s, transport gone", 20, false, false, true, true},
      {"going into the background", 50, true, true, true, false},
      {"no scene loaded", 50, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewClient();
    leftFor.clear();
    SceneState::loadedScene = c.sceneLoaded;
    if (c.transportAlive) MakeConnecting();
    client->sceneState->timeLastServerStateReceived = static_cast<float>(clock.Now());
    // Moves the clock without running a frame, as time passes for an application that is
    // suspended.
    clock.Advance(c.away);
    client->OnApplicationPause(c.pausing);
    // Reloading means leaving for the "Client" scene itself, not for a picker.
    EXPECT_EQ(c.reloads, leftFor == std::vector<std::string>{"Client"});
    EXPECT_EQ(c.reloads, client->connectingStage == ConnectingStage::Disconnected);
  }
}

TEST_F(ClientCoreReceiveTest, DestructionReleasesTheConnectionAndOnlyASwarmCamera) {
  // The camera is told apart by its name: SpawnerCamera goes with the core, Main Camera must
  // survive it.
  for (const char* cameraName : {"SpawnerCamera", "Main Camera"}) {
    SCOPED_TRACE(cameraName);
    NewClient();
    engine::Ref<engine::GameObject> camera = engine::GameObject::Create(cameraName);
    client->objCamera = camera;
    ClientStats::reconnectionAttempts = 3;
    engine::Object::Destroy(client->gameObject());
    // Cleared before the frames run, because the object is gone after the first and NewClient
    // would otherwise destroy through a dangling pointer.
    client = nullptr;
    Frames(2);  // the camera goes at the end of the frame after the core's
    EXPECT_EQ(std::string(cameraName) == "Main Camera", camera != nullptr);
    // The counter is static and would outlive the core, so the next connection would begin on a
    // later transport if destruction did not zero it.
    EXPECT_EQ(0, ClientStats::reconnectionAttempts);
  }
}
