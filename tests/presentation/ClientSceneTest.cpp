// The shipped "Client" scene: it builds without content errors, starts the analytics service, and hands
// the client behaviour what it expects to find (both camera rigs with their brains and look providers, the
// touch-screen display); a touch anywhere on the move stick is interface input, the first navigation or
// submit input reaches the interface state, and the settings dialog offers the statistics upload.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "connection/ServerConfig.h"
#include "diagnostics/AndroidUtility.h"
#include "diagnostics/ClientAnalytics.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/input/OnScreenControl.h"
#include "platform/input/Touchscreen.h"
#include "platform/services/Application.h"
#include "platform/services/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/TouchScreenUI.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "presentation/ui/UIState.h"
#include "replication/ClientState.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace {

class RecordingAlertDialog final : public AlertDialogBackend {
 public:
  void Show(const AlertDialogRequest& request, std::function<void(int)>) override {
    descriptions.push_back(request.description);
  }
  std::vector<std::string> descriptions;
};

class ClientSceneTest : public test_support::EngineTest {
 protected:
  ClientSceneTest() {
    ResetInterface();
    test_support::ResetReceiverStatics();
    RegisterGameTypes();
    ServerConfig::ResetStatics();
    // A direct address on a closed port: the core connects at once, and nothing answers.
    ServerConfig::loaded = true;
    ServerConfig::configData.serverRegion = "direct";
    ServerConfig::configData.serverIP = "127.0.0.1";
    ServerConfig::configData.serverPort = 1;
    // The local analytics service writes into the data folder.
    engine::Application::SetPersistentDataPath(dir.path());
    ClientAnalytics::ResetStatics();
  }
  ~ClientSceneTest() override {
    // The client's action set goes before the devices it reads.
    if (auto* client = engine::FindObjectOfType<ClientBehaviour>())
      engine::Object::DestroyImmediate(client->gameObject());
    ResetInterface();
    ClientAnalytics::ResetStatics();
    engine::Application::ResetStatics();
  }

  test_support::TempDir dir;

  static void ResetInterface() {
    engine::InputSystem::ResetStatics();
    engine::OnScreenControl::ResetStatics();
    engine::EventSystem::ResetStatics();
    engine::GraphicRaycaster::ResetStatics();
    engine::Screen::ResetStatics();
    UIState::ResetStatics();
  }

  // The scene running on a phone-sized screen, its client alive.
  ClientBehaviour* Start() {
    engine::Screen::SetResolution(1080, 2400);
    engine::SceneManager::LoadScene("Client");
    Frames(2);
    auto* client = engine::FindObjectOfType<ClientBehaviour>();
    client->clientState->SetClientUIMode(ClientUIMode::Alive);
    Frame();
    return client;
  }
};

TEST_F(ClientSceneTest, BuildsWithoutContentErrorsAndWiresTheRigs) {
  Start();

  for (const engine::LogLine& line : log.lines()) {
    EXPECT_FALSE(line.level == engine::LogLevel::Error && line.text.starts_with("Content:")) << line.text;
  }
  auto* client = engine::FindObjectOfType<ClientBehaviour>();
  ASSERT_NE(client, nullptr);
  ASSERT_NE(client->objCamera.get(), nullptr);
  ASSERT_NE(client->objCameraSpectator.get(), nullptr);
  for (engine::GameObject* rig : {client->objCamera.get(), client->objCameraSpectator.get()}) {
    EXPECT_NE(rig->GetComponent<engine::FreeLookCamera>(), nullptr) << rig->name();
    EXPECT_NE(rig->GetComponent<engine::CameraBrain>(), nullptr) << rig->name();
    EXPECT_NE(rig->GetComponent<CombinedLookInputProvider>(), nullptr) << rig->name();
  }
  EXPECT_NE(client->touchScreenUI.get(), nullptr);
  EXPECT_NE(client->hudUI.get(), nullptr);
}

// Without it every connection event only prints "Analytics not initialized, skipping ..." on the console.
TEST_F(ClientSceneTest, StartsTheAnalyticsService) {
  engine::SceneManager::LoadScene("Client");
  Frames(2);
  EXPECT_TRUE(ClientAnalytics::analyticsInitialized);
  ClientAnalytics::EventConnectionEstablished();
  EXPECT_FALSE(log.Contains("Analytics not initialized"));
}

TEST_F(ClientSceneTest, ATouchAnywhereOnTheMoveStickIsNoWorldInput) {
  // The stick's ring is centred 160 pixels from the bottom-left corner, 200 across; its knob 90 across.
  struct Case {
    const char* where;
    engine::Vector2 at;
    bool reported;
  };
  const Case cases[] = {
      {"the ring outside the knob", {75, 160}, false},
      {"the knob", {160, 160}, false},
      {"the open view", {540, 1200}, true},
  };
  auto* touchscreen = engine::InputSystem::AddDevice<engine::Touchscreen>();
  ClientBehaviour* client = Start();
  InputState& input = client->clientState->inputState;
  int finger = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    input.touchNow = input.touchBegin = {-1, -1};
    touchscreen->QueueTouch(finger, engine::TouchPhase::Began, c.at);
    Frame();
    EXPECT_TRUE(client->touch0);
    EXPECT_EQ(client->touch0UI, !c.reported);
    EXPECT_EQ(client->touch0Tracking, c.reported);
    EXPECT_EQ(input.buttonDown[14] != 0, c.reported);
    touchscreen->QueueTouch(finger, engine::TouchPhase::Moved, c.at + engine::Vector2(20, 20));
    Frame();
    EXPECT_EQ(input.touchNow.Equals({-1, -1}), !c.reported);
    touchscreen->QueueTouch(finger++, engine::TouchPhase::Ended, c.at);
    Frames(2);
  }
}

TEST_F(ClientSceneTest, TheFirstNavigationOrSubmitInputEnablesMenuSelection) {
  struct Case {
    const char* input;
    engine::Key key;
  };
  const Case cases[] = {{"arrow key", engine::Key::DownArrow}, {"enter", engine::Key::Enter}};
  auto* keyboard = engine::InputSystem::AddDevice<engine::Keyboard>();
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    UIState::navigated = false;
    log.Clear();
    Frame();
    EXPECT_FALSE(UIState::navigated);
    keyboard->QueueKey(c.key, true);
    Frame();
    keyboard->QueueKey(c.key, false);
    Frame();
    EXPECT_TRUE(UIState::navigated);
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Navigate detected, enabling menu auto-select on open."), 1u);
  }
}

TEST_F(ClientSceneTest, TheSettingsDialogsUploadButtonAsksBeforeUploadingTheStatistics) {
  auto dialog = std::make_shared<RecordingAlertDialog>();
  AndroidUtility::alertDialogBackend = dialog;
  ClientBehaviour* client = Start();
  client->hudUI->OpenSettings();
  engine::GameObject* upload = engine::GameObject::Find("HUD/Settings/UploadStats");
  ASSERT_NE(upload, nullptr);
  upload->GetComponent<engine::Button>()->Press();
  ASSERT_EQ(dialog->descriptions.size(), 1u);
  EXPECT_TRUE(dialog->descriptions[0].starts_with("Upload Stats:\n")) << dialog->descriptions[0];
  AndroidUtility::ResetStatics();
}

}  // namespace
