// The core's contract as a scene component: a concrete client supplies the six operations, and the read-only
// state the other parts consult answers before anything is connected.

#include "connection/ClientCore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "replication/ClientState.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

// Records which operation the core reached through its virtual slots.
class RecordingClient : public ClientCore {
  VANTREL_TYPE(RecordingClient, ClientCore)

 public:
  std::vector<std::string> calls;

  float GetFOVForOrientation(engine::ScreenOrientation) override {
    calls.push_back("GetFOVForOrientation");
    return -1;
  }
  void UpdateInput() override { calls.push_back("UpdateInput"); }
  void UpdateCameraTracking(engine::GameObject*, engine::GameObject*) override { calls.push_back("UpdateCameraTracking"); }
  void EnablePlayerControls() override { calls.push_back("EnablePlayerControls"); }
  void DisablePlayerControls() override { calls.push_back("DisablePlayerControls"); }
  void EnableMouseLook(bool) override { calls.push_back("EnableMouseLook"); }
};

class ClientCoreTest : public test_support::EngineTest {
 protected:
  ClientCoreTest() { test_support::ResetReceiverStatics(); }
  ~ClientCoreTest() override { test_support::ResetReceiverStatics(); }
};

}  // namespace

VANTREL_REFLECT(RecordingClient) {}

TEST_F(ClientCoreTest, IsASceneComponentWhoseStateAnswersBeforeAnyConnection) {
  auto* client = engine::GameObject::Create("Client")->AddComponent<RecordingClient>();
  EXPECT_EQ(RecordingClient::StaticType().base(), &ClientCore::StaticType());
  EXPECT_EQ(ClientCore::StaticType().base(), &ClientStats::StaticType());

  EXPECT_EQ(client->connectingStage, ConnectingStage::DownloadingConfig);
  EXPECT_EQ(client->regionRaceCount, -1);
  EXPECT_FALSE(client->isInitialised());
  EXPECT_EQ(client->networkState(), NetworkClientState::TryingToConnect);

  EXPECT_FALSE(client->hasStarted()) << "no client state yet";
  client->clientState = std::make_unique<ClientState>();
  client->clientState->frameCount = 20;
  EXPECT_FALSE(client->hasStarted());
  client->clientState->frameCount = 21;
  EXPECT_TRUE(client->hasStarted());

  ClientCore& core = *client;
  EXPECT_EQ(core.GetFOVForOrientation(engine::ScreenOrientation::Portrait), -1);
  core.UpdateInput();
  core.UpdateCameraTracking(nullptr, nullptr);
  core.EnablePlayerControls();
  core.DisablePlayerControls();
  core.EnableMouseLook(true);
  EXPECT_EQ(client->calls, (std::vector<std::string>{"GetFOVForOrientation", "UpdateInput", "UpdateCameraTracking",
                                                     "EnablePlayerControls", "DisablePlayerControls",
                                                     "EnableMouseLook"}));
}
