// The shipped "Client" scene: it builds without content errors, starts the analytics service, and hands
// the client behaviour what it expects to find (both camera rigs with their brains and look providers, the
// touch-screen display).

#include <gtest/gtest.h>

#include "GameTypes.h"
#include "connection/ServerConfig.h"
#include "diagnostics/ClientAnalytics.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/services/Application.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/TouchScreenUI.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace {

class ClientSceneTest : public test_support::EngineTest {
 protected:
  ClientSceneTest() {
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
    ClientAnalytics::ResetStatics();
    engine::Application::ResetStatics();
  }

  test_support::TempDir dir;
};

TEST_F(ClientSceneTest, BuildsWithoutContentErrorsAndWiresTheRigs) {
  engine::SceneManager::LoadScene("Client");
  Frames(2);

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

}  // namespace
