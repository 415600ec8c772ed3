// Animation, sound and material events against the scene's reference lists, and the lists' lookups.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "events/AudioReferenceManager.h"
#include "events/EventAnim.h"
#include "events/EventMaterial.h"
#include "events/EventSound.h"
#include "events/EventSoundStop.h"
#include "events/EventWorldSize.h"
#include "events/GameObjectReferenceManager.h"
#include "events/MaterialReferenceManager.h"
#include "events/VantrelSyncAnimator.h"
#include "platform/components/Animator.h"
#include "platform/components/AudioSource.h"
#include "platform/components/MeshRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"
#include "replication/SceneState.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::GameObject;
using engine::LogLevel;
using engine::Material;
using engine::Vector3;
using namespace VantrelSync;

// Fixture for the tests below. Each test gets a fresh object registry and clean receiver statics,
// because events find their target by id in the registry and look up clips, materials and
// templates through static manager instances. Synced and Clips build the usual scene, then a test
// fills in an event, calls Execute and checks the component, the log or the exception.
class AssetEventsTest : public test_support::EngineTest {
 protected:
  // The statics are reset before the registry is built, so nothing left by an earlier test is in
  // place when it is constructed.
  AssetEventsTest() {
    test_support::ResetReceiverStatics();
    registry = std::make_unique<SceneState>(false, 30);
  }
  // The registry is released by hand because a member is otherwise destroyed only after this body,
  // which would be after the reset. In this order, whatever its teardown leaves in the statics is
  // cleared too.
  ~AssetEventsTest() override {
    registry.reset();
    test_support::ResetReceiverStatics();
  }

  // A synchronised object with the id the registry gives it.
  static GameObject* Synced(const std::string& name, int16_t& id) {
    GameObject* go = GameObject::Create(name);
    id = SceneState::RegisterMovingObject(go);
    return go;
  }

  // Clips Clip0..Clip(n-1), each one second long.
  static AudioReferenceManager* Clips(int count) {
    // The host object is active, so the manager is already the instance when AddComponent returns,
    // and the clips are added afterwards. A clip's index equals the number in its name, so clip id
    // 2 means Clip2.
    auto* manager = GameObject::Create("Audio")->AddComponent<AudioReferenceManager>();
    for (int i = 0; i < count; ++i) manager->audioClips.push_back(AudioClip::Create("Clip" + std::to_string(i), 1));
    return manager;
  }

  std::unique_ptr<SceneState> registry;
};

TEST_F(AssetEventsTest, ManagersBecomeTheInstanceWhenCreatedAndTheTemplateListHidesItsTemplates) {
  GameObject* crate = GameObject::Create("Crate");
  GameObject* host = GameObject::Create("Lists");
  host->SetActive(false);  // the lists are filled before the manager wakes, as content does
  auto* templates = host->AddComponent<GameObjectReferenceManager>();
  // The empty entry checks that hiding the templates copes with a gap in the list.
  templates->gameObjects = {crate, nullptr};
  // Adding a component to an inactive object does not wake it, so the manager is not registered
  // until SetActive(true) below.
  EXPECT_EQ(GameObjectReferenceManager::instance.get(), nullptr);
  host->SetActive(true);
  EXPECT_EQ(GameObjectReferenceManager::instance.get(), templates);
  EXPECT_FALSE(crate->activeSelf());

  AudioReferenceManager* first = Clips(1);
  AudioReferenceManager* second = Clips(2);
  EXPECT_NE(first, second);
  EXPECT_EQ(AudioReferenceManager::instance.get(), second);  // the most recent one
  engine::Object::DestroyImmediate(second->gameObject());
  // The first manager still exists, but it does not take over when the current instance is
  // destroyed, so the lookup fails as if there were no list.
  EXPECT_THROW(AudioReferenceManager::GetAudioClip(0), std::runtime_error);
}

TEST_F(AssetEventsTest, NameLookupsFindTheFirstMatchAndReportMissingNames) {
  // Without managers: templates answer "none" silently, the other two fail.
  EXPECT_EQ(GameObjectReferenceManager::GetGameObjectId("Crate"), -1);
  EXPECT_FALSE(log.Contains("GameObjectReferenceManager"));
  EXPECT_THROW(AudioReferenceManager::GetAudioClipId("Door"), std::runtime_error);
  EXPECT_THROW(MaterialReferenceManager::GetMaterialId("Stone"), std::runtime_error);

  auto* audio = Clips(0);
  // The two Doors differ only in length, so id 1 shows that the first match wins, and the length
  // of 2 read through index 2 below identifies the second one.
  audio->audioClips = {nullptr, AudioClip::Create("Door", 1), AudioClip::Create("Door", 2)};
  auto* templates = GameObject::Create("T")->AddComponent<GameObjectReferenceManager>();
  templates->gameObjects = {GameObject::Create("Crate"), GameObject::Create("Ball")};
  auto* materials = GameObject::Create("M")->AddComponent<MaterialReferenceManager>();
  materials->materials = {Material::Create("Stone"), Material::Create("Wood")};

  EXPECT_EQ(AudioReferenceManager::GetAudioClipId("Door"), 1);  // the empty entry is skipped
  EXPECT_EQ(GameObjectReferenceManager::GetGameObjectId("Ball"), 1);
  EXPECT_EQ(MaterialReferenceManager::GetMaterialId("Wood"), 1);
  EXPECT_FALSE(log.Contains("not found"));

  EXPECT_EQ(AudioReferenceManager::GetAudioClipId("Bell"), -1);
  EXPECT_EQ(GameObjectReferenceManager::GetGameObjectId("Tree"), -1);
  // A material id is an unsigned byte and has no -1, so 255 stands for "none" here, while the
  // other two lookups return -1.
  EXPECT_EQ(MaterialReferenceManager::GetMaterialId("Gold"), 255);
  // A missing clip name is logged as Info, whereas a missing template or material name is logged
  // as Error.
  EXPECT_EQ(log.Count(LogLevel::Info, "AudioReferenceManager.GetAudioClipId Bell not found!"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "GameObjectReferenceManager.GetGameObjectId Tree not found!"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "MaterialReferenceManager.GetMaterialId Gold not found!"), 1);

  EXPECT_EQ(AudioReferenceManager::GetAudioClip(2)->length(), 2.0f);
  EXPECT_EQ(GameObjectReferenceManager::GetGameObject(0)->name(), "Crate");
  EXPECT_EQ(MaterialReferenceManager::GetMaterial(1)->name(), "Wood");
  // The clip list has three entries, so 3 is the first index past the end. A negative index is
  // rejected with the same exception type.
  EXPECT_THROW(AudioReferenceManager::GetAudioClip(3), std::out_of_range);
  EXPECT_THROW(AudioReferenceManager::GetAudioClip(-2), std::out_of_range);
  EXPECT_THROW(GameObjectReferenceManager::GetGameObject(2), std::out_of_range);
  EXPECT_THROW(MaterialReferenceManager::GetMaterial(2), std::out_of_range);
}

TEST_F(AssetEventsTest, MaterialNamesPastId254CannotBeNamedSince255MeansNone) {
  auto* manager = GameObject::Create("M")->AddComponent<MaterialReferenceManager>();
  // Only the entry at index 255 is called Last, so its true index equals the value that means
  // "none". The lookup has to report it as not found.
  for (int i = 0; i < 256; ++i) manager->materials.push_back(Material::Create(i == 255 ? "Last" : "Filler"));
  EXPECT_EQ(MaterialReferenceManager::GetMaterialId("Last"), 255);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "MaterialReferenceManager.GetMaterialId Last not found!"));
}

// The top bit is the loop flag and the low seven bits hold the volume in steps of 2/255. For
// example, 255 is 128 + 127, which gives loop on and 254/255, and 63 gives 126/255 without loop.
// The loudest value is therefore 254/255, never exactly 1.
TEST_F(AssetEventsTest, VolumeAndLoopComeFromOneByte) {
  struct Case {
    uint8_t volumeLoop;
    float volume;
    bool loop;
  };
  const Case cases[] = {{255, 254.0f / 255.0f, true},
                        {128, 0.0f, true},
                        {63, 126.0f / 255.0f, false},
                        {0, 0.0f, false},
                        {127, 254.0f / 255.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.volumeLoop));
    EventSound sound;
    sound.volume_loop = c.volumeLoop;
    EXPECT_EQ(sound.volume(), c.volume);
    EXPECT_EQ(sound.loop(), c.loop);
  }
  EXPECT_EQ(EventSound().volume_loop, 63);
}

TEST_F(AssetEventsTest, SoundPositionsAreQuantisedOverTheWorldBounds) {
  // Sends the position through a writer and a reader, and returns what the receiver would see.
  // xCode is the raw 16-bit x value, taken from bytes 6 and 7 of the packet, low byte first.
  auto roundTrip = [](const Vector3& position, uint16_t& xCode) {
    EventSound sound;
    sound.pos = position;
    std::array<uint8_t, 16> buffer{};
    PacketWriter writer(buffer);
    sound.Send(writer);
    EXPECT_EQ(writer.Written().size(), 12u);
    xCode = static_cast<uint16_t>(buffer[6] | buffer[7] << 8);
    PacketReader reader(writer.Written());
    // Receive starts after the packet's first byte, so that byte has to be consumed here or every
    // later field would be read one byte off.
    reader.ReadByte();
    EventSound back;
    back.Receive(reader);
    EXPECT_FALSE(reader.HasFailedReads());
    return back.pos;
  };

  // Bounds not received yet: everything reads back as the origin.
  uint16_t code = 0;
  EXPECT_EQ(roundTrip({5, -3, 7}, code), Vector3(0, 0, 0));

  EventWorldSize::worldMin = {-100, 0, -10};
  EventWorldSize::worldMax = {100, 50, 10};
  // Zero lies halfway between -100 and 100, and half of 65535 is 32767.5, which is cut to 32767.
  // Decoding gives about -0.0015, so the centre comes back slightly below zero rather than exact.
  const Vector3 zero = roundTrip({0, 25, 0}, code);
  EXPECT_EQ(code, 32767);
  EXPECT_EQ(zero.x, -100.0f + 200.0f * 32767.0f * (1.0f / 65535.0f));
  EXPECT_LT(zero.x, 0.0f);
  EXPECT_GT(zero.x, -0.01f);
  // Coordinates outside the bounds are clamped to the nearest edge: x 150 becomes 100 with the
  // highest code, 65535, and y -5 becomes 0. z is already on its upper edge.
  const Vector3 clamped = roundTrip({150, -5, 10}, code);
  EXPECT_EQ(code, 65535);
  EXPECT_EQ(clamped, Vector3(100, 0, 10));
}

TEST_F(AssetEventsTest, EveryAssetEventWaitsForAMissingObject) {
  std::vector<std::unique_ptr<EventToGameObject>> events;
  events.push_back(std::make_unique<EventAnim>());
  events.push_back(std::make_unique<EventSound>());
  events.push_back(std::make_unique<EventSoundStop>());
  events.push_back(std::make_unique<EventMaterial>());
  for (auto& event : events) {
    SCOPED_TRACE(static_cast<int>(event->type));
    // The registry is new and nothing has been registered, so id 17 cannot resolve. Execute
    // returning false means that the event should be tried again later.
    event->obj_id = 17;
    EXPECT_FALSE(event->Execute());
  }
  // Only the animation event says so.
  EXPECT_TRUE(log.Contains("ConsoleMessage: EventAnim: object 17 not found, will try again later"));
  EXPECT_EQ(log.Count(LogLevel::Info, "ConsoleMessage"), 1);
}

TEST_F(AssetEventsTest, SoundPlaysOnAnActiveObjectsSource) {
  Clips(3);
  int16_t id = 0;
  GameObject* door = Synced("Door", id);
  auto* source = door->AddComponent<AudioSource>();
  // With play on awake off, isPlaying can only become true through the event.
  source->SetPlayOnAwake(false);
  SceneEvent::logSounds = true;

  EventSound sound;
  sound.obj_id = id;
  sound.clip_id = 2;
  // 128 sets the loop bit and 100 is the volume part, so the source should get 200/255.
  sound.volume_loop = 128 | 100;
  EXPECT_TRUE(sound.Execute());
  EXPECT_EQ(source->clip()->name(), "Clip2");
  EXPECT_EQ(source->volume(), 200.0f / 255.0f);
  EXPECT_TRUE(source->loop());
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(log.Contains("ConsoleMessage: [" + std::to_string(id) + "]: Playing sound Clip2 on Door (12 bytes)"));

  // -1 keeps the clip and takes the new volume and loop.
  source->Stop();
  sound.clip_id = -1;
  sound.volume_loop = 63;
  EXPECT_TRUE(sound.Execute());
  EXPECT_EQ(source->clip()->name(), "Clip2");
  EXPECT_FALSE(source->loop());
  EXPECT_TRUE(source->isPlaying());
  // Both sounds went through the door's own source, so no temporary object was created.
  EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);
}

TEST_F(AssetEventsTest, SoundForAnObjectThatCannotPlayItPlaysOnceAtThePosition) {
  Clips(5);
  SceneEvent::logSounds = true;
  struct Case {
    const char* name;
    bool active;
    bool parentActive;
    bool withSource;
  };
  // Each case has a different reason why the object's own source cannot be used: the object is
  // inactive, its parent is inactive, or it has no source at all.
  const Case cases[] = {{"Sleeper", false, true, true}, {"Child", true, false, true}, {"Mute", true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected message is the same in every case apart from the id, which the check leaves
    // out, so an old entry could otherwise satisfy a later case.
    log.Clear();
    GameObject* parent = GameObject::Create("Parent");
    GameObject* go = GameObject::Create(c.name);
    go->transform()->SetParent(parent->transform(), false);
    const int16_t id = SceneState::RegisterMovingObject(go);
    if (c.withSource) go->AddComponent<AudioSource>();
    go->SetActive(c.active);
    parent->SetActive(c.parentActive);
    EventSound sound;
    sound.obj_id = id;
    sound.clip_id = -1;
    // Without a usable source there is no current clip for -1 to keep, so the event counts as
    // handled and plays nothing.
    EXPECT_TRUE(sound.Execute());  // nothing to play
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);

    sound.clip_id = 4;
    sound.pos = {1, 2.5f, -3};
    EXPECT_TRUE(sound.Execute());
    GameObject* oneShot = GameObject::Find("One shot audio");
    ASSERT_NE(oneShot, nullptr);
    EXPECT_EQ(oneShot->transform()->position(), Vector3(1, 2.5f, -3));
    auto* played = oneShot->GetComponent<AudioSource>();
    EXPECT_EQ(played->clip()->name(), "Clip4");
    // volume_loop was left at its default of 63, which decodes to 126/255.
    EXPECT_EQ(played->volume(), 126.0f / 255.0f);
    EXPECT_TRUE(played->isPlaying());
    EXPECT_TRUE(log.Contains("]: Playing sound Clip4 at (1.00, 2.50, -3.00) (12 bytes)"));
    // The temporary object must be gone before the next case, which begins by checking that no
    // object of that name exists.
    Frames(70);  // the clip lasts one second
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);
  }
}

TEST_F(AssetEventsTest, SoundWithAnUnknownClipOrNoListFails) {
  int16_t id = 0;
  // The object is registered but inactive, so Execute gets past the id lookup and has to fetch the
  // clip from the list for playback at a position.
  Synced("Sleeper", id)->SetActive(false);
  EventSound sound;
  sound.obj_id = id;
  sound.clip_id = 0;
  EXPECT_THROW(sound.Execute(), std::runtime_error);  // no list in the scene
  Clips(2);
  // Two clips have ids 0 and 1, so 2 is just past the end. The exception type separates a bad
  // index from a missing list.
  sound.clip_id = 2;
  EXPECT_THROW(sound.Execute(), std::out_of_range);
}

TEST_F(AssetEventsTest, SoundStopStopsTheSourceOrReportsThatThereIsNone) {
  Clips(1);
  int16_t id = 0;
  GameObject* door = Synced("Door", id);
  auto* source = door->AddComponent<AudioSource>();
  source->SetClip(AudioReferenceManager::GetAudioClip(0));
  // A looping clip does not end by itself, so the source can only fall silent because of the stop
  // event.
  source->SetLoop(true);
  source->Play();
  ASSERT_TRUE(source->isPlaying());
  SceneEvent::logSounds = true;

  EventSoundStop stop;
  stop.obj_id = id;
  EXPECT_TRUE(stop.Execute());
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.Contains("ConsoleMessage: [" + std::to_string(id) + "]: Stopping sound on Door (3 bytes)"));

  int16_t silentId = 0;
  Synced("Wall", silentId);
  stop.obj_id = silentId;
  // A missing source is reported but still returns true, so the event is not retried. Only an
  // unknown object id leads to a retry.
  EXPECT_TRUE(stop.Execute());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "EventSoundStop: Wall has no AudioSource"));
}

TEST_F(AssetEventsTest, MaterialIsAssignedOrTheFailureReported) {
  auto* manager = GameObject::Create("M")->AddComponent<MaterialReferenceManager>();
  manager->materials = {Material::Create("Stone"), nullptr, Material::Create("Gold")};
  SceneEvent::logSounds = true;

  int16_t wallId = 0;
  GameObject* wall = Synced("Wall", wallId);
  auto* renderer = wall->AddComponent<engine::MeshRenderer>();
  int16_t ghostId = 0;
  Synced("Ghost", ghostId);

  EventMaterial event;
  event.obj_id = wallId;
  event.material_id = 2;
  EXPECT_TRUE(event.Execute());
  EXPECT_EQ(renderer->sharedMaterial()->name(), "Gold");
  EXPECT_TRUE(log.Contains("ConsoleMessage: [" + std::to_string(wallId) + "]: Setting Material 2 on Wall (4 bytes)"));

  struct Case {
    int16_t object;
    uint8_t material;
    const char* error;
  };
  // Both failures return true, because the object was found and waiting would not supply a
  // renderer or a material.
  const Case cases[] = {{ghostId, 0, "Failed Setting Material 0 on Ghost"},  // no renderer
                        {wallId, 1, "Failed Setting Material 1 on Wall"}};   // an empty entry
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    event.obj_id = c.object;
    event.material_id = c.material;
    EXPECT_TRUE(event.Execute());
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
  }
  // The empty entry did not overwrite the material that was set earlier.
  EXPECT_EQ(renderer->sharedMaterial()->name(), "Gold");
  // The event still targets the wall, which has a renderer, so the index past the three entries is
  // what makes Execute throw.
  event.material_id = 3;
  EXPECT_THROW(event.Execute(), std::out_of_range);
}

TEST_F(AssetEventsTest, AnimationTurnsOnItsParameterAndAnObjectWithoutAnimatorIsNotRetried) {
  GameObject* dancer = GameObject::Create("Dancer");
  auto* animator = dancer->AddComponent<engine::Animator>();
  animator->SetParameterList("Walk,Run,Jump");
  auto* sync = dancer->AddComponent<VantrelSyncAnimator>();
  SceneEvent::logAnims = true;

  EventAnim anim;
  anim.obj_id = sync->objId;
  // The id is an index into the parameter list, counted from zero: in "Walk,Run,Jump", 1 is Run.
  anim.anim_id = 1;
  EXPECT_TRUE(anim.Execute());
  EXPECT_TRUE(animator->GetBool("Run"));
  EXPECT_FALSE(animator->GetBool("Walk"));
  EXPECT_TRUE(
      log.Contains("ConsoleMessage: [" + std::to_string(sync->objId) + "]: Playing Anim Run on Dancer (4 bytes)"));
  // 255 selects no parameter. It turns off the one that was on and is logged as idle.
  anim.anim_id = 255;
  EXPECT_TRUE(anim.Execute());
  EXPECT_FALSE(animator->GetBool("Run"));
  EXPECT_TRUE(log.Contains("Playing Anim idle on Dancer"));

  int16_t rockId = 0;
  Synced("Rock", rockId);
  anim.obj_id = rockId;
  // The rock is registered but has no VantrelSyncAnimator, so the event logs an error and returns
  // true instead of waiting as it does for an unknown id.
  EXPECT_TRUE(anim.Execute());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "ERROR - VantrelSyncAnimator component not found!"));
}

}  // namespace
