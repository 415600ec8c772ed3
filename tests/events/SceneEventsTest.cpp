// Loading the server's scene on the engine's frame loop, and the world bounds line.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "events/EventLoadScene.h"
#include "events/EventWorldSize.h"
#include "events/SceneEvent.h"
#include "events/SyncTypes.h"
#include "platform/components/ComponentTypes.h"
#include "platform/components/Joint.h"
#include "platform/components/Rigidbody.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneManager.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"
#include "presentation/ui/UIState.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"
#include "support/TempDir.h"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::LogLevel;
using engine::SceneManager;
using namespace VantrelSync;

// Three rigid bodies (one on an inactive object) and one hinge joint below the roots.
constexpr const char* kArena = R"({"objects": [{"name": "World", "children": [
    {"name": "Crate", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "VantrelSyncTransform"}]},
    {"name": "Door", "components": [{"type": "Rigidbody"}, {"type": "HingeJoint"}, {"type": "VantrelSyncTransform"}]},
    {"name": "Spare", "active": false, "components": [{"type": "Rigidbody"}]}]}]})";
constexpr const char* kTitle = R"({"objects": [{"name": "Logo"}]})";

// An event waiting for the scene's crate; it records the crate's components when it finally runs.
class WaitForCrate : public SceneEvent {
 public:
  explicit WaitForCrate(std::vector<std::string>& seen) : SceneEvent(EventType::ComponentEnable), seen_(seen) {}
  // Returning false means "not yet": the event stays usable and can be run again later. Returning
  // true ends the wait.
  bool Execute() override {
    GameObject* crate = GameObject::Find("World/Crate");
    if (!crate) return false;
    for (size_t i = 0; i < crate->componentCount(); ++i) seen_.push_back(crate->componentAt(i)->GetType().name());
    return true;
  }

 private:
  // The list belongs to the test, because the queue drops the event once it has run and the result
  // must outlive it.
  std::vector<std::string>& seen_;
};

class SceneEventsTest : public test_support::EngineTest {
 protected:
  // The statics are cleared first, since the later lines fill some of them again. Component types,
  // the resources root and the title screen file must be in place before a test loads a scene.
  SceneEventsTest() {
    test_support::ResetReceiverStatics();
    EventLoadScene::ResetStatics();
    UIState::ResetStatics();
    engine::RegisterComponentTypes();
    RegisterSyncTypes();
    engine::Resources::SetRoot(dir.path() / "res");
    dir.Write("res/scenes/TitleScreen.json", kTitle);
    SceneState::isServer = false;
    receiver = std::make_unique<SceneStateClient>(25, &cs, nullptr);
    // Taken after the receiver exists, so anything its construction subscribes is part of the
    // baseline and a later difference comes from the load event.
    subscribedBefore = SceneManager::sceneLoaded().count();
  }
  ~SceneEventsTest() override {
    // The receiver goes first, while the static state it was built on is still in place.
    receiver.reset();
    engine::Resources::ResetStatics();
    EventLoadScene::ResetStatics();
    UIState::ResetStatics();
    test_support::ResetReceiverStatics();
  }

  // Executes a load event and drops it, as the decoder does.
  static void LoadScene(const std::string& name) {
    // The event is destroyed when this returns, but its scene arrives in a later frame, so
    // finishing the load cannot depend on the event object.
    auto event = std::make_unique<EventLoadScene>();
    event->scene_name = name;
    EXPECT_TRUE(event->Execute());
  }

  static bool IsLoaded(const std::string& name) { return SceneManager::GetSceneByName(name).isLoaded(); }

  test_support::TempDir dir;
  ClientState cs;
  std::unique_ptr<SceneStateClient> receiver;
  size_t subscribedBefore = 0;
};

TEST_F(SceneEventsTest, LoadedSceneBecomesActiveLosesPhysicsRunsWaitingEventsAndEndsTheTitleScreen) {
  dir.Write("res/scenes/Arena.json", kArena);
  // The line that counts the destroyed physics is only logged with this on.
  SceneState::logAssetWarnings = true;
  SceneManager::LoadSceneAsync("TitleScreen", LoadSceneMode::Additive);
  Frame();
  ASSERT_TRUE(IsLoaded("TitleScreen"));

  std::vector<std::string> seen;
  auto waiting = std::make_unique<WaitForCrate>(seen);
  // The crate does not exist yet, so the first try fails, and the event is then queued by hand.
  ASSERT_FALSE(waiting->Execute());
  receiver->eventsToTryLater.push_back(std::move(waiting));

  LoadScene("Arena");
  EXPECT_TRUE(log.Contains("LoadScene: Arena"));
  // Execute only starts the load; the scene is there after the next frame.
  EXPECT_FALSE(SceneState::loadedScene);
  Frame(0.5);

  EXPECT_TRUE(log.Contains(LogLevel::Info, "Scene loaded Arena Additive"));
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Arena");
  EXPECT_TRUE(SceneState::loadedScene);
  // The single frame of 0.5 seconds between request and arrival is the whole load time, which the
  // log line repeats as 0.5s.
  EXPECT_FLOAT_EQ(EventLoadScene::timeSceneLoad, 0.5f);
  EXPECT_TRUE(log.Contains("Loaded Scene in 0.5s"));
  // The three bodies are those of Crate, Door and the inactive Spare; the one joint is on Door.
  EXPECT_TRUE(log.Contains("Destroyed 3 rigid bodies and 1 hinge joints in Arena"));
  GameObject* world = SceneManager::GetSceneByName("Arena").GetRootGameObjects().at(0);
  // The argument true includes inactive objects; otherwise a body left on Spare would go
  // unnoticed.
  EXPECT_TRUE(world->GetComponentsInChildren<engine::Rigidbody>(true).empty());
  EXPECT_TRUE(world->GetComponentsInChildren<engine::HingeJoint>(true).empty());
  // The waiting event ran in the same frame and already counted components without the physics.
  EXPECT_EQ(seen, (std::vector<std::string>{"Transform", "BoxCollider", "VantrelSyncTransform"}));
  EXPECT_TRUE(receiver->eventsToTryLater.empty());
  EXPECT_TRUE(UIState::listActiveOnUIState.has_value());
  // The load event's handler has removed itself, so a later scene cannot trigger it again.
  EXPECT_EQ(SceneManager::sceneLoaded().count(), subscribedBefore);

  // Unloading the title screen takes one more frame, so it is still loaded now and gone after the
  // next one.
  EXPECT_TRUE(IsLoaded("TitleScreen"));
  Frame();
  EXPECT_FALSE(IsLoaded("TitleScreen"));
  EXPECT_TRUE(IsLoaded("Arena"));
}

TEST_F(SceneEventsTest, AnotherScenesNotificationOnlyLogsAndTheSubscriptionWaitsForItsScene) {
  LoadScene("Arena");  // not there yet: no notification for it
  SceneManager::LoadSceneAsync("TitleScreen", LoadSceneMode::Additive);
  Frame();

  EXPECT_TRUE(log.Contains(LogLevel::Info, "Scene loaded TitleScreen Additive"));
  EXPECT_FALSE(SceneState::loadedScene);
  EXPECT_FALSE(log.Contains("Loaded Scene in"));
  // The one extra subscriber is the handler for Arena, which ignored the title screen and is still
  // waiting.
  EXPECT_EQ(SceneManager::sceneLoaded().count(), subscribedBefore + 1);
  // This frame would complete an unload if one had been started; the title screen must survive it.
  Frame();
  EXPECT_TRUE(IsLoaded("TitleScreen"));

  // The file exists from here on, and the test loads it directly. The handler left over from the
  // first request picks it up by its name.
  dir.Write("res/scenes/Arena.json", kArena);
  SceneManager::LoadSceneAsync("Arena", LoadSceneMode::Additive);
  Frame();
  EXPECT_TRUE(SceneState::loadedScene);
  EXPECT_EQ(log.Count("Loaded Scene in"), 1u);
  EXPECT_EQ(SceneManager::sceneLoaded().count(), subscribedBefore);
  // The count is only reported with the asset warnings on; the physics goes either way.
  EXPECT_FALSE(log.Contains("Destroyed "));
  EXPECT_TRUE(SceneManager::GetSceneByName("Arena")
                  .GetRootGameObjects()
                  .at(0)
                  ->GetComponentsInChildren<engine::Rigidbody>(true)
                  .empty());
}

// A scene name from the server is a resource name: it cannot reach a file outside the resources root.
TEST_F(SceneEventsTest, SceneNameCannotLeaveTheResourcesRoot) {
  // Scenes are looked up in res/scenes, so "../Arena" would reach res/Arena.json, while
  // "../../Arena" and the absolute path would reach Arena.json beside res. Both files exist, so a
  // failed load is due to the name and not to an absent file.
  dir.Write("Arena.json", kArena);
  dir.Write("res/Arena.json", kArena);
  const std::string absolute = (dir.path() / "Arena").string();
  for (const std::string& name : {std::string("../Arena"), std::string("../../Arena"), absolute}) {
    SCOPED_TRACE(name);
    LoadScene(name);
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene '" + name + "' couldn't be loaded"));
  }
  EXPECT_FALSE(SceneState::loadedScene);
  // World is the root object of the arena, so finding none shows that no part of the scene was
  // created.
  EXPECT_EQ(GameObject::Find("World"), nullptr);
}

TEST_F(SceneEventsTest, WorldSizeLineShowsBothBoundsWithTwoDecimals) {
  EventWorldSize::worldMin = engine::Vector3(-100, 0, -100);
  EventWorldSize::worldMax = engine::Vector3(100, 50, 100);
  // The event is left as constructed; the numbers in the line come from the static bounds set
  // above.
  EventWorldSize event;
  EXPECT_TRUE(event.Execute());
  EXPECT_TRUE(log.Contains("Received WorldSize: (-100.00, 0.00, -100.00) - (100.00, 50.00, 100.00)"));
}

}  // namespace
