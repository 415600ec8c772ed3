// The shipped demo world (resources/scenes/DemoWorld.json and its templates and assets), loaded the way
// the server makes the client load it, with events sent as wire records through the client's decoder.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameTypes.h"
#include "events/AudioReferenceManager.h"
#include "events/EventAnim.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventInstantiatePrefab.h"
#include "events/EventInstantiatePrefabPool.h"
#include "events/EventLoadScene.h"
#include "events/EventMaterial.h"
#include "events/EventSound.h"
#include "events/GameObjectExtension.h"
#include "events/GameObjectReferenceManager.h"
#include "events/MaterialReferenceManager.h"
#include "events/VantrelSyncAnimator.h"
#include "events/VantrelSyncAvatar.h"
#include "events/VantrelSyncReceiver.h"
#include "events/VantrelSyncTransform.h"
#include "platform/components/Animator.h"
#include "platform/components/AudioSource.h"
#include "platform/components/CharacterController.h"
#include "platform/components/Collider.h"
#include "platform/components/ComponentTypes.h"
#include "platform/components/MeshRenderer.h"
#include "platform/components/Rigidbody.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"
#include "replication/SceneStateClient.h"
#include "replication/SpawnRoot.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

using engine::GameObject;
using engine::LogLevel;
using namespace VantrelSync;

// Ids the registry hands out without a server list: moving and stationary objects count up in the
// order the scene creates them.
constexpr int16_t kPlatformId = 0;
// With 0 and 1 taken by the world's two moving objects, the next moving object to register gets 2,
// which the pool test builds on.
constexpr int16_t kDancerId = 1;
// The stationary id lies far from the moving ones and is not part of movingObjectsCount, which
// stays at 2 with the Spout registered.
constexpr int16_t kSpoutId = 4095;

class DemoWorldTest : public test_support::EngineTest {
 protected:
  // Component and game types are registered and the resource root is set before a test loads the
  // scene, which needs them to build its objects. Spawned objects are placed under the "Client"
  // root, whose name does not appear in their registered paths.
  DemoWorldTest() {
    test_support::ResetReceiverStatics();
    engine::RegisterComponentTypes();
    RegisterGameTypes();
    engine::Resources::SetRoot(VANTREL_TEST_RESOURCES);
    SceneState::isServer = false;
    receiver = std::make_unique<SceneStateClient>(25, &cs, nullptr);
    SpawnRoot::root = GameObject::Create("Client");
  }
  // The receiver goes first, while the client state and the statics it worked with are still in
  // place.
  ~DemoWorldTest() override {
    receiver.reset();
    engine::Resources::ResetStatics();
    test_support::ResetReceiverStatics();
  }

  // One event list as a state packet carries it: the records, then the end marker.
  void Receive(const std::vector<const SceneEvent*>& events) {
    std::vector<uint8_t> buffer(1024);
    PacketWriter writer(buffer);
    for (const SceneEvent* e : events) e->Send(writer);
    // The marker stands where the next record's type byte would be. The reader covers the whole
    // 1024-byte buffer, so this byte is what ends the list, not the end of the data.
    writer.WriteByte(255);
    // A list too long for the buffer fails here instead of being handed on cut short.
    ASSERT_FALSE(writer.HasFailedWrites());
    PacketReader reader(std::span<const uint8_t>(buffer.data(), buffer.size()));
    receiver->ReceiveAndExecuteEventsList(reader);
  }

  // Loads the world through the same event the server sends. One frame has to pass before the
  // scene counts as loaded, and events that were waiting for it have run by the time this returns.
  void LoadWorld() {
    EventLoadScene load;
    load.scene_name = "DemoWorld";
    Receive({&load});
    Frame();
    ASSERT_TRUE(SceneState::loadedScene);
  }

  static GameObject* Object(const std::string& path) {
    GameObject* found = GameObject::Find(path);
    // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value. A
    // missing object is reported by its path and null goes back to the caller.
    EXPECT_NE(found, nullptr) << path;
    return found;
  }

  // Returns the text and not a count, so comparing it with "" prints the offending lines when a
  // test fails.
  static std::string ErrorLines(const engine::LogCapture& capture) {
    std::string errors;
    for (const engine::LogLine& line : capture.lines())
      if (line.level == LogLevel::Error) errors += line.text + "\n";
    return errors;
  }

  template <class T>
  static std::vector<std::string> Names(const std::vector<T>& list) {
    std::vector<std::string> names;
    // An empty slot gets a placeholder name. It then shows up at its position in the comparison
    // instead of being dereferenced.
    for (const auto& entry : list) names.push_back(entry ? entry->name() : "<empty>");
    return names;
  }

  ClientState cs;
  std::unique_ptr<SceneStateClient> receiver;
};

TEST_F(DemoWorldTest, LoadsWithoutErrorsAndRegistersItsListsAndSynchronisedObjects) {
  LoadWorld();
  EXPECT_EQ(ErrorLines(log), "");
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "DemoWorld");

  // These stop the test on null, since the lines below read through each instance.
  ASSERT_NE(AudioReferenceManager::instance.get(), nullptr);
  ASSERT_NE(GameObjectReferenceManager::instance.get(), nullptr);
  ASSERT_NE(MaterialReferenceManager::instance.get(), nullptr);
  // The server counts the same positions, so the order is the protocol.
  EXPECT_EQ(Names(AudioReferenceManager::instance->audioClips), (std::vector<std::string>{"Chime", "Door", "Splash"}));
  EXPECT_EQ(Names(GameObjectReferenceManager::instance->gameObjects),
            (std::vector<std::string>{"Ball", "Crate", "Player"}));
  // Events refer to entries by position: material_id 0 is Stone and 2 is Glow, just as clip_id 1
  // is Door in the audio list above.
  EXPECT_EQ(Names(MaterialReferenceManager::instance->materials), (std::vector<std::string>{"Stone", "Wood", "Glow"}));
  for (const auto& templateObject : GameObjectReferenceManager::instance->gameObjects)
    EXPECT_FALSE(templateObject->activeSelf()) << templateObject->name();

  struct Synced {
    const char* path;
    int16_t id;
  };
  const Synced synced[] = {{"Platform", kPlatformId}, {"Dancer", kDancerId}, {"Fountain/Spout", kSpoutId}};
  for (const Synced& s : synced) {
    SCOPED_TRACE(s.path);
    GameObject* object = Object(s.path);
    ASSERT_NE(object, nullptr);
    // Checks the link in both directions and by name: the component knows its id, the registry
    // finds the object by that id, and the path is the one the server hashes.
    EXPECT_EQ(object->GetComponent<VantrelSyncReceiver>()->objId, s.id);
    EXPECT_EQ(SceneState::GetGameObject(s.id), object);
    EXPECT_EQ(SceneState::GetFullNamePath(object), s.path);
  }
  // The templates in the list are not world objects and take no ids.
  EXPECT_EQ(SceneState::movingObjectsCount, 2);

  GameObject* platform = Object("Platform");
  auto* platformSync = platform->GetComponent<VantrelSyncTransform>();
  EXPECT_TRUE(platformSync->neverCull);
  EXPECT_EQ(platformSync->priority, 2.0f);
  // An anim_id is a position in this list, so 1 selects Run and 2 selects Jump in the tests below.
  EXPECT_EQ(Object("Dancer")->GetComponent<VantrelSyncAnimator>()->animatorParameters,
            (std::vector<std::string>{"Walk", "Run", "Jump"}));
  GameObject* baked = Object("Baked Content");
  EXPECT_TRUE(baked->isStatic);
  EXPECT_EQ(baked->transform()->childCount(), 2u);
  EXPECT_EQ(Object("Baked Content/Ground")->GetComponent<engine::MeshRenderer>()->sharedMaterial()->name(), "Stone");
}

// After the handshake the server's lists name each object by the hash of its path; the content's paths
// must be exactly the server's.
TEST_F(DemoWorldTest, WithTheServersListEachObjectTakesTheIdOfItsPath) {
  struct Synced {
    const char* path;
    int16_t id;
  };
  // None of these ids equals the one the object would get by creation order (0, 1 and 4095), so a
  // match proves that the id came from the server's map.
  const Synced synced[] = {{"Platform", 6}, {"Dancer", 2}, {"Fountain/Spout", 4100}};
  // The map is optional, and giving it a value is what makes registration look ids up by path hash
  // instead of counting.
  SceneState::mapServerIds.emplace();
  for (const Synced& s : synced) (*SceneState::mapServerIds)[NameHash(s.path)] = s.id;
  SceneState::movingObjectsCount = 8;  // the length of the server's moving list

  LoadWorld();
  for (const Synced& s : synced) {
    SCOPED_TRACE(s.path);
    GameObject* object = Object(s.path);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<VantrelSyncReceiver>()->objId, s.id);
    EXPECT_EQ(SceneState::GetGameObject(s.id), object);
  }
  // Objects found in the server's list take their slots within it, so loading them does not extend
  // the count.
  EXPECT_EQ(SceneState::movingObjectsCount, 8);
  EXPECT_EQ(ErrorLines(log), "");
}

// Both events arrive before their targets exist. They can name them in advance because the ids
// follow from the order in which the scene creates its objects.
TEST_F(DemoWorldTest, EventsForWorldObjectsWaitForTheSceneAndRunOnceItHasLoaded) {
  EventAnim anim;
  anim.obj_id = kDancerId;
  anim.anim_id = 1;
  EventMaterial material;
  material.obj_id = kPlatformId;
  material.material_id = 2;
  Receive({&anim, &material});
  EXPECT_EQ(receiver->eventsToTryLater.size(), 2u);

  LoadWorld();
  EXPECT_TRUE(receiver->eventsToTryLater.empty());
  auto* animator = Object("Dancer")->GetComponent<engine::Animator>();
  // Index 1 sets Run, and the other two parameters must stay false.
  EXPECT_TRUE(animator->GetBool("Run"));
  EXPECT_FALSE(animator->GetBool("Walk"));
  EXPECT_FALSE(animator->GetBool("Jump"));
  EXPECT_EQ(Object("Platform")->GetComponent<engine::MeshRenderer>()->sharedMaterial()->name(), "Glow");
  EXPECT_EQ(ErrorLines(log), "");
}

TEST_F(DemoWorldTest, AssetAndPropertyEventsActOnTheWorldsComponents) {
  LoadWorld();
  GameObject* spout = Object("Fountain/Spout");
  auto* source = spout->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->clip()->name(), "Splash");

  EventSound sound;
  sound.obj_id = kSpoutId;
  sound.clip_id = 1;
  sound.volume_loop = 127;  // full step, no loop
  EventAnim jump;
  jump.obj_id = kDancerId;
  jump.anim_id = 2;
  EventMaterial wood;
  wood.obj_id = kPlatformId;
  wood.material_id = 0;
  // A content component's property, named by hash as the server names it.
  EventComponentSetProperty pitch;
  pitch.obj_id = kSpoutId;
  ASSERT_TRUE(pitch.BindComponent(spout, "AudioSource"));
  // Binds the name only, so the hash is computed from the real component; the value follows as
  // text on the next line.
  ASSERT_TRUE(pitch.BindProperty("pitch"));
  pitch.value = "1.5";
  Receive({&sound, &jump, &wood, &pitch});

  // An empty queue means all four events found their targets at the first attempt.
  EXPECT_TRUE(receiver->eventsToTryLater.empty());
  EXPECT_EQ(source->clip()->name(), "Door");
  // The 127 sent comes out as 254 of 255, twice the number sent, so a full step ends just below 1.
  EXPECT_EQ(source->volume(), 254.0f / 255.0f);
  EXPECT_FALSE(source->loop());
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->pitch(), 1.5f);
  EXPECT_TRUE(Object("Dancer")->GetComponent<engine::Animator>()->GetBool("Jump"));
  EXPECT_EQ(Object("Platform")->GetComponent<engine::MeshRenderer>()->sharedMaterial()->name(), "Stone");
  EXPECT_EQ(ErrorLines(log), "");
}

TEST_F(DemoWorldTest, BallPoolAndPlayerAreBuiltFromTheTemplateListAndRegisterUnderTheirPaths) {
  LoadWorld();
  EventInstantiatePrefabPool pool;
  pool.prefab = "Ball";
  pool.count = 3;
  EventInstantiatePrefab player;
  player.prefab = "Player";
  player.name = "Player_1";
  // The order matters for the ids: the pool runs first and takes 2 to 4, which leaves 5 for the
  // player's avatar.
  Receive({&pool, &player});
  EXPECT_TRUE(log.Contains("CreatePool: Ball X 3 [2 - 4]"));

  GameObject* balls = SpawnRoot::root->transform()->Find("Balls")->gameObject();
  ASSERT_EQ(balls->transform()->childCount(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    GameObject* ball = balls->transform()->GetChild(static_cast<size_t>(i))->gameObject();
    // The first free moving id is 2, so Ball_0, Ball_1 and Ball_2 get 2, 3 and 4, the range shown
    // in the log line.
    const auto id = static_cast<int16_t>(2 + i);
    EXPECT_EQ(SceneState::GetFullNamePath(ball), "Balls/Ball_" + std::to_string(i));
    EXPECT_EQ(ball->GetComponent<VantrelSyncTransform>()->objId, id);
    EXPECT_EQ(SceneState::GetGameObject(id), ball);
    // The server simulates the ball; the client keeps its shape and look only.
    EXPECT_EQ(ball->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_NE(ball->GetComponent<engine::SphereCollider>(), nullptr);
    EXPECT_EQ(ball->GetComponent<engine::MeshRenderer>()->sharedMaterial()->name(), "Glow");
  }
  // The list's template itself keeps its physics for the next pool.
  EXPECT_NE(GameObjectReferenceManager::GetGameObject(0)->GetComponent<engine::Rigidbody>(), nullptr);

  GameObject* avatar = SpawnRoot::root->transform()->Find("Player_1")->gameObject();
  EXPECT_TRUE(avatar->CompareTag("Player"));
  // The avatar loses its CharacterController as the balls lose their Rigidbody, while its sync
  // components remain.
  EXPECT_EQ(avatar->GetComponent<engine::CharacterController>(), nullptr);
  EXPECT_NE(avatar->GetComponent<VantrelSyncAvatar>(), nullptr);
  EXPECT_EQ(avatar->GetComponent<VantrelSyncAnimator>()->objId, 5);
  EXPECT_EQ(SceneState::GetFullNamePath(avatar), "Player_1");
  // The people list finds the avatar it follows four levels above the name tag.
  const engine::Transform* tag = GameObjectExtension::FindChildObjectByName(avatar->transform(), "NameTag");
  // Guards the lookup below, which starts from the tag's object and must lead back to the same
  // avatar.
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(HUDUI::GetAvatarFromNameTag(tag->gameObject()), avatar);
  // The log shows objects under their final names, such as Ball_0 and Player_1, and not under the
  // name of a fresh copy.
  EXPECT_FALSE(log.Contains("(Clone)"));
  EXPECT_EQ(ErrorLines(log), "");
}

}  // namespace
