// Scenes load by name in a later frame, singly or additively, and unload asynchronously.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/Resources.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/TestComponents.h"

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Scene;
using engine::SceneManager;
using test_support::Sample;
using testing::ElementsAre;

namespace {

// Writes two scene files into a temporary folder, makes that folder the resource root and checks
// what loading and unloading them does. Requests go through SceneManager, and a later Frame()
// brings them to completion. The handlers subscribed in the constructor turn notifications into
// strings, so a test compares names, frame numbers and order in one assertion. The frame numbers
// hold only if a test steps frames exactly as written, since an extra Frame() before a load shifts
// them.
class SceneTest : public test_support::EngineTest {
 protected:
  SceneTest() {
    test_support::RegisterTestTypes();
    engine::Resources::SetRoot(folder.path());
    // Two roots, one of them inactive, both with a Sample. The find-by-type test counts on Logo's
    // count of 1 and on Hidden staying out of the active results.
    folder.Write("scenes/Title.json", R"({"objects": [
        {"name": "Logo", "components": [{"type": "Sample", "properties": {"count": 1}}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Sample"}]}]})");
    folder.Write("scenes/World.json", R"({"objects": [{"name": "Ground"}, {"name": "Sky"}]})");
    // An additive load of Title finishing in frame 2 is recorded as "Title+@2 roots 2"; a single
    // load has no plus sign. The root count is read inside the handler, so it also shows that the
    // objects exist by the time of the notification.
    loadedToken = SceneManager::sceneLoaded().Subscribe([this](Scene scene, LoadSceneMode mode) {
      loaded.push_back(scene.name() + (mode == LoadSceneMode::Additive ? "+" : "") + "@" +
                       std::to_string(engine::Time::frameCount()) + " roots " + std::to_string(scene.rootCount()));
    });
    unloadedToken = SceneManager::sceneUnloaded().Subscribe([this](Scene scene) { unloaded.push_back(scene.name()); });
  }
  ~SceneTest() override {
    // Both handlers hold this and push into the vectors, which are destroyed right after this
    // body, so they have to be unsubscribed here.
    SceneManager::sceneLoaded().Unsubscribe(loadedToken);
    SceneManager::sceneUnloaded().Unsubscribe(unloadedToken);
    engine::Resources::ResetStatics();
  }

  // Keeps the order of the input, so a comparison with ElementsAre checks root order too. Entries
  // must not be null.
  static std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
    std::vector<std::string> names;
    for (const GameObject* o : objects) names.push_back(o->name());
    return names;
  }

  test_support::TempDir folder;
  std::vector<std::string> loaded;
  std::vector<std::string> unloaded;
  int loadedToken = 0;
  int unloadedToken = 0;
};

TEST_F(SceneTest, AdditiveLoadCompletesAndNotifiesInALaterFrame) {
  // Moves the count to frame 1, so the load requested below completes in frame 2.
  Frame();
  GameObject::Create("Resident");
  auto operation = SceneManager::LoadSceneAsync("Title", LoadSceneMode::Additive);
  EXPECT_FALSE(operation->isDone());
  EXPECT_FALSE(SceneManager::GetSceneByName("Title").IsValid());
  EXPECT_TRUE(loaded.empty());

  Frame();
  EXPECT_TRUE(operation->isDone());
  EXPECT_THAT(loaded, ElementsAre("Title+@2 roots 2"));
  const Scene title = SceneManager::GetSceneByName("Title");
  ASSERT_TRUE(title.isLoaded());
  EXPECT_EQ(title.path(), "scenes/Title");
  EXPECT_THAT(Names(title.GetRootGameObjects()), ElementsAre("Logo", "Hidden"));
  // The scene present from the start, plus Title.
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_NE(GameObject::Find("Resident"), nullptr);  // additive keeps what was there
  EXPECT_NE(SceneManager::GetActiveScene(), title);
}

TEST_F(SceneTest, SingleLoadReplacesEverySceneButKeepsObjectsMarkedToSurvive) {
  GameObject* survivor = GameObject::Create("Survivor");
  // The single load of World below would otherwise destroy this object together with Doomed.
  engine().DontDestroyOnLoad(survivor);
  GameObject::Create("Doomed");
  SceneManager::LoadScene("Title", LoadSceneMode::Additive);
  Frame();
  // Without a mode argument the load is a single one, which is why its record below has no plus
  // sign.
  SceneManager::LoadScene("World");
  Frame();
  EXPECT_THAT(loaded, ElementsAre("Title+@1 roots 2", "World@2 roots 2"));
  // Two notifications: one for the scene that was there from the start, then one for Title.
  EXPECT_THAT(unloaded, ElementsAre("", "Title"));
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "World");
  EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
  EXPECT_EQ(GameObject::Find("Logo"), nullptr);
  // Comparing pointers shows that the same object lived on, not a new one of the same name.
  EXPECT_EQ(GameObject::Find("Survivor"), survivor);
}

TEST_F(SceneTest, UnloadIsAsynchronousAndDestroysTheScenesObjects) {
  SceneManager::LoadScene("World", LoadSceneMode::Additive);
  Frame();
  // The Ref tests false once its object is destroyed, where a raw pointer would dangle and could
  // not be checked.
  engine::Ref<GameObject> ground = GameObject::Find("Ground");
  ASSERT_TRUE(ground);
  auto operation = SceneManager::UnloadSceneAsync("World");
  ASSERT_NE(operation, nullptr);
  // The request by itself destroys nothing; Ground lives until the next frame has run.
  EXPECT_TRUE(ground);
  Frame();
  EXPECT_TRUE(operation->isDone());
  EXPECT_FALSE(ground);
  EXPECT_THAT(unloaded, ElementsAre("World"));
  EXPECT_EQ(SceneManager::UnloadSceneAsync("World"), nullptr);  // no longer loaded
}

TEST_F(SceneTest, MissingSceneLogsAnErrorAndNotifiesNobody) {
  auto operation = SceneManager::LoadSceneAsync("Nowhere", LoadSceneMode::Additive);
  Frame();
  // A failed load still finishes its operation, so code waiting on it is not left hanging.
  EXPECT_TRUE(operation->isDone());
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Scene 'Nowhere' couldn't be loaded"));
  EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(SceneTest, FindByTypeIncludesInactiveObjectsOnlyWhenAsked) {
  SceneManager::LoadScene("Title", LoadSceneMode::Additive);
  Frame();
  GameObject* child = GameObject::Create("Child");
  child->AddComponent<Sample>()->count = 3;
  // Child now depends on Logo for its active state, which the last step of the test uses.
  child->transform()->SetParent(GameObject::Find("Logo")->transform());

  std::vector<int> active;
  for (const Sample* s : engine::FindObjectsOfType<Sample>()) active.push_back(s->count);
  EXPECT_THAT(active, ElementsAre(1, 3));
  // Logo, Child and the inactive Hidden.
  EXPECT_EQ(engine::FindObjectsOfType<Sample>(true).size(), 3u);
  EXPECT_EQ(engine::FindObjectOfType<Sample>()->count, 1);

  // Switching off Logo takes Child with it. No active Sample is left, while the search that
  // includes inactive objects still finds three.
  GameObject::Find("Logo")->SetActive(false);
  EXPECT_TRUE(engine::FindObjectsOfType<Sample>().empty());
  EXPECT_EQ(engine::FindObjectsOfType<Sample>(true).size(), 3u);
}

}  // namespace
