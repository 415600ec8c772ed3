/*
 * Runs the dev server's world: loads its scenes, builds pools and avatar slots from the same
 * records clients execute, and moves the scripted props as functions of round time. Load has to
 * succeed before steps, joins and client events have an effect. A step then ticks the engine,
 * places props, tests hazards, revives the fallen, advances the event cycles and rebuilds the
 * snapshot list behind Objects(). What clients must hear of gathers in three queues (serialised
 * records, jumped ids, players whose avatar view changed) that the Take methods empty. Players
 * hold a slot index and slots hold a player id, so both sides change together.
 */
#include "server/ServerWorld.h"

// Sections: records and names; the world's state (Impl); loading; stepping and snapshots; players;
// client events; round and broadcast helpers.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "GameTypes.h"
#include "events/EventAnim.h"
#include "events/EventAvatar.h"
#include "events/EventChatMessage.h"
#include "events/EventClientUIAction.h"
#include "events/EventComponentInvokeMethod.h"
#include "events/EventComponentInvokeMethodWithArgs.h"
#include "events/EventComponentSetProperty.h"
#include "events/EventInstantiatePrefab.h"
#include "events/EventInstantiatePrefabPool.h"
#include "events/EventLoadScene.h"
#include "events/EventMaterial.h"
#include "events/EventNickname.h"
#include "events/EventPlayerState.h"
#include "events/EventRegistration.h"
#include "events/EventResetFrameCount.h"
#include "events/EventResyncTime.h"
#include "events/EventSound.h"
#include "events/EventValueText.h"
#include "events/EventWorldSize.h"
#include "events/GameObjectExtension.h"
#include "events/RagDoll.h"
#include "events/VantrelSyncAnimator.h"
#include "events/VantrelSyncAvatar.h"
#include "events/VantrelSyncReceiver.h"
#include "events/VantrelSyncTransform.h"
#include "events/WireString.h"
#include "platform/components/Collider.h"
#include "platform/components/ComponentTypes.h"
#include "platform/components/Rigidbody.h"
#include "platform/content/Resources.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflection/TypeOf.h"
#include "platform/services/Debug.h"
#include "replication/ClientUIMode.h"
#include "replication/InputState.h"
#include "replication/NameHash.h"
#include "replication/PlayerState.h"
#include "replication/SceneState.h"
#include "replication/SpawnRoot.h"
#include "server/HandshakeEncoder.h"
#include "server/world/AvatarWalk.h"
#include "server/world/PropMotions.h"
#include "server/world/WorldPlan.h"

namespace devserver {

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using world::Pose;

// The template avatar slots are made from, and the child whose text shows the nickname.
constexpr const char* kPlayerTemplate = "Player";
constexpr const char* kNameTag = "NameTag";
constexpr const char* kTextProperty = "text";
// Template of the generated objects of a large world.
constexpr const char* kExtraTemplate = "Crate";
// Generated objects stand in rows this many metres apart.
constexpr float kExtraSpacing = 1.5f;
// Avatars beyond the spawn points' count stand this far to the side of the point they share.
constexpr float kSpawnSpread = 1.5f;
// A spectator following an avatar looks at it from behind and above.
constexpr float kFollowBehind = 6;
constexpr float kFollowAbove = 3;
// Loading the scenes takes one frame; a few more cover scenes that load others.
constexpr int kSceneLoadFrames = 5;
// Longer than a ragdoll's ActiveTime, so every client sees the body freeze before it gets up.
constexpr double kDownSeconds = 8;
// The component whose methods the server calls to kill and revive an avatar.
constexpr const char* kRagdollType = "RagDoll";
// Moving ids end below 4095; the registry refuses more.
constexpr int kMaxMovingObjects = SceneState::maxMovingObjects;

// Gives the path a pool member is registered under: ("Crate", 3) becomes "Crates/Crate_3". Members
// count from 0, so the last of a pool of 10 ends in "_9"; avatar slots below count from 1.
std::string PoolMemberPath(const std::string& templateName, int index) {
  return templateName + "s/" + templateName + "_" + std::to_string(index);
}

// Index 0 becomes "Player_1". The same string is the object's name, its registry path and the
// display name of a player without a nickname.
std::string SlotName(size_t index) { return std::string(kPlayerTemplate) + "_" + std::to_string(index + 1); }

// `text` cut to what a record's text field carries, at a character boundary, so the client never
// decodes half a character.
std::string FitWireString(std::string text) {
  if (text.size() <= VantrelSync::WireStringMaxBytes) return text;
  // The text is longer than the limit here, so text[end] is a valid byte: the first one to be
  // dropped. While it is a UTF-8 continuation byte (10xxxxxx) the cut moves back. If a two-byte
  // character straddles the limit, text[end] is its second byte, end drops by one, and the lead
  // byte is cut off with it.
  size_t end = VantrelSync::WireStringMaxBytes;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Looks the path up by its hash and returns -1 when nothing is registered under it; the loading
// code uses that as its test for an object that was not created.
int16_t IdOfPath(const std::string& path) {
  const auto found = SceneState::mapRegisteredHashes.find(NameHash(path));
  return found == SceneState::mapRegisteredHashes.end() ? int16_t{-1} : found->second;
}

Pose PoseOf(const GameObject& object) { return {object.transform()->position(), object.transform()->rotation()}; }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The world's state

struct ServerWorld::Impl {
  // The pose comes from the patrol and the round time alone, so nothing about progress along the
  // route is stored here.
  struct Walker {
    Ref<GameObject> object;
    world::Patrol patrol;
  };
  // Keeps the rotation found when the prop was bound. Each new rotation is computed from it and
  // the round time, not from the previous one, so rounding errors do not add up and a restart
  // returns exactly to the start.
  struct Spinner {
    Ref<GameObject> object;
    Quaternion start;
    world::SpinnerPlan settings;
  };
  struct Pulser {
    Ref<GameObject> object;
    world::PulserPlan settings;
  };
  // The orbit pointer refers to an element of plan.orbits, so that vector must not be changed or
  // reassigned once the behaviours are bound.
  struct OrbitMember {
    Ref<GameObject> object;
    const world::OrbitPlan* orbit;
    size_t index, count;
  };
  struct Hazard {
    Ref<engine::BoxCollider> box;
    float impulse;
    // The bar's ends as last seen, for the way it moves.
    std::optional<std::pair<Vector3, Vector3>> last;
  };
  enum class CycleKind { Animation, Sound, Material };
  struct Cycle {
    CycleKind kind;
    int16_t id;
    world::EventCycle steps;
  };
  // One avatar, made at load and reused by one player after another. The slot is free while
  // `player` is empty, and its object is switched off then.
  struct Slot {
    int16_t id = -1;
    Ref<GameObject> avatar;
    Pose spawn;
    std::optional<uint64_t> player;
    bool walking = false;
    // Dead; gets up at round time upAt (never by itself when infinite).
    bool down = false;
    // In seconds of round time, and read only while `down` is set. A death at 12 s from a hazard
    // gives 20.
    double upAt = 0;
  };
  // Kept for spectators too: an entry can appear through a nickname, a follow request or an avatar
  // record, long before a slot is taken.
  struct Player {
    // Index into `slots`, which keeps its length after loading, so the index and pointers to slots
    // stay valid. Must agree with that slot's `player`.
    std::optional<size_t> slot;
    std::string nickname;
    bool away = false;
    std::optional<int16_t> follow;  // avatar id a spectator watches
    int clientId = 0;               // as last given to AvatarEvent
  };

  WorldSettings settings;
  world::WorldPlan plan;
  // Not owned: the engine holds the clock, and this pointer is only for advancing it in Step.
  engine::ManualClock* clock = nullptr;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<SceneState> registry;
  // Set as the last act of a successful Load. After a failed one it stays false while `engine` may
  // already exist.
  bool loaded = false;

  // Seconds since the round began. Motions, cycles and revivals are timed by it; RestartRound sets
  // it to zero while the engine's own clock runs on.
  double roundTime = 0;
  int32_t frame = 0;
  std::vector<std::vector<uint8_t>> fixedPersistent;  // load scene .. avatar slots, fixed at load
  std::vector<uint8_t> yawOnly;                       // per moving id
  // Rebuilt as a whole after changes, in ascending id order. Objects() hands out a view of this
  // vector, so a view must not be kept across a rebuild.
  std::vector<ObjectSnapshot> objects;
  // The registry's hashes, ending at the last id in use (its tables are sized for every id).
  std::vector<int32_t> movingHashes, stationaryHashes;

  std::vector<Walker> walkers;
  std::vector<Spinner> spinners;
  std::vector<Pulser> pulsers;
  std::vector<OrbitMember> orbiters;
  std::vector<Hazard> hazards;
  std::vector<Cycle> cycles;
  // Holds the latest animation per object for players who join later. An avatar's entry goes when
  // its player leaves.
  std::map<int16_t, uint8_t> lastAnimation;    // by object id
  std::map<int16_t, uint8_t> currentMaterial;  // changed by a cycle; sent to joiners

  std::vector<Slot> slots;
  std::map<uint64_t, Player> players;
  // Serialised records in the order they must be applied; several methods rely on that order, such
  // as a shot before the death it causes.
  std::vector<std::vector<uint8_t>> frameEvents;
  // Ids of players who need a new avatar record. Duplicates are allowed here and removed when the
  // list is taken; the record itself is built only then, from the state at that moment.
  std::vector<uint64_t> avatarChanges;
  // Moving ids that jumped (a slot taken or freed, a round restart): the clients place them without gliding.
  std::vector<int16_t> replaced;
  bool warnedNameTag = false;

  // Order matters: the references to engine objects go first, then the registry is told to shut
  // down and is freed, and the engine, which also owns the clock, goes last. Freeing the engine
  // earlier would leave the others to clean up without it.
  ~Impl() {
    walkers.clear();
    spinners.clear();
    pulsers.clear();
    orbiters.clear();
    hazards.clear();
    slots.clear();
    if (registry) registry->OnDestroy();
    registry.reset();
    engine.reset();
  }

  // --- loading ---
  bool LoadScenes(std::string& error);
  bool CreatePersistentObjects(std::string& error);
  bool CheckRegistrations(std::string& error) const;
  bool BindBehaviours(std::string& error);
  bool BindSlots(std::string& error);
  void PlaceExtraObjects();

  // --- stepping ---
  void ApplyMotions();
  void CheckHazards();
  void RunCycles(bool broadcast);
  void RebuildObjects();

  // --- players and records ---
  void Broadcast(const VantrelSync::SceneEvent& e) {
    // An event that serialises to nothing is dropped, so the queue never gets an empty record from
    // here.
    if (std::vector<uint8_t> bytes = SerializeEvent(e); !bytes.empty()) frameEvents.push_back(std::move(bytes));
  }
  void SetAnimation(int16_t id, uint8_t animId, bool broadcast);
  void SetAvatarAnimation(Slot& slot, const char* name);
  std::optional<std::vector<uint8_t>> NameTagRecord(const Slot& slot, const std::string& text);
  std::string DisplayName(uint64_t playerId) const;
  // The line is cut after the speaker's name has been put in front, so the limit covers name and
  // message together.
  void Chat(const std::string& line) {
    VantrelSync::EventChatMessage chat;
    chat.message = FitWireString(line);
    Broadcast(chat);
  }
  Pose SpectatorPose(const Player* player) const;
  void ResetSlot(Slot& slot);
  Slot* SlotOfPlayer(uint64_t playerId);

  // --- deaths, through the avatar's ragdoll, here and on every client ---
  bool Kill(Slot& slot, const std::optional<world::RagdollShot>& shot, double upAt);
  void Revive(Slot& slot);
  void StandUp(Slot& slot);
  void CallRagdoll(const Slot& slot, const char* method, const std::optional<std::string>& args);
};

// ---------------------------------------------------------------------------------------------------
// Loading

bool ServerWorld::Impl::LoadScenes(std::string& error) {
  // The main world comes first and the plan's extra scenes follow in their order. The load records
  // for joiners are written in this same order.
  std::vector<std::string> names{settings.world};
  names.insert(names.end(), plan.extraScenes.begin(), plan.extraScenes.end());
  std::vector<std::shared_ptr<engine::AsyncOperation>> loads;
  for (const std::string& name : names) {
    if (engine::Resources::Locate("scenes/" + name).empty()) {
      error = "no scene named '" + name + "' under " + engine::Resources::root().string() + "/scenes";
      return false;
    }
    loads.push_back(engine::SceneManager::LoadSceneAsync(name, engine::LoadSceneMode::Additive));
  }
  // The clock is not advanced here: the ticks only give the asynchronous loads frames to finish
  // in. The loop ends as soon as all are done, often before the frame limit.
  for (int i = 0; i < kSceneLoadFrames; ++i) {
    engine->Tick();
    if (std::all_of(loads.begin(), loads.end(), [](const auto& load) { return load->isDone(); })) break;
  }
  // A scene still loading after the last frame counts as failed, just like one that could not be
  // read.
  for (const std::string& name : names) {
    if (!engine::SceneManager::GetSceneByName(name).isLoaded()) {
      error = "scene '" + name + "' could not be loaded (see the log)";
      return false;
    }
  }
  engine::SceneManager::SetActiveScene(engine::SceneManager::GetSceneByName(settings.world));
  SceneState::loadedScene = true;
  for (const std::string& name : names) {
    VantrelSync::EventLoadScene load;
    load.scene_name = name;
    fixedPersistent.push_back(SerializeEvent(load));
  }
  return true;
}

// Runs on the server the same records the clients will run, so both build the same objects under the
// same paths; the clients then take each path's id from our lists.
bool ServerWorld::Impl::CreatePersistentObjects(std::string& error) {
  // The bounds are static members and the record is built without arguments, so they have to be
  // set before it is serialised.
  VantrelSync::EventWorldSize::worldMin = plan.worldMin;
  VantrelSync::EventWorldSize::worldMax = plan.worldMax;
  fixedPersistent.push_back(SerializeEvent(VantrelSync::EventWorldSize()));

  // A copy, so the generated pool is created and recorded like the others without entering the
  // plan. Orbits search plan.pools and therefore do not see it.
  std::vector<world::PoolPlan> pools = plan.pools;
  if (settings.extraObjects > 0) pools.push_back({kExtraTemplate, settings.extraObjects});
  for (const world::PoolPlan& entry : pools) {
    VantrelSync::EventInstantiatePrefabPool pool;
    pool.prefab = entry.templateName;
    pool.count = static_cast<uint16_t>(entry.count);
    pool.Execute();
    fixedPersistent.push_back(SerializeEvent(pool));
    // The last member stands for all: a missing template or a full registry stops the pool early.
    if (IdOfPath(PoolMemberPath(entry.templateName, entry.count - 1)) < 0) {
      error = "pool of " + std::to_string(entry.count) + " '" + entry.templateName +
              "' could not be created and registered (see the log)";
      return false;
    }
  }
  // The slots come after the pools, here and in the records, so a joiner who replays the list
  // creates things in the server's order.
  for (size_t i = 0; i < static_cast<size_t>(settings.maxPlayers); ++i) {
    VantrelSync::EventInstantiatePrefab slot;
    slot.prefab = kPlayerTemplate;
    slot.name = SlotName(i);
    slot.Execute();
    fixedPersistent.push_back(SerializeEvent(slot));
    if (IdOfPath(slot.name) < 0) {
      error = "avatar slot " + slot.name + " could not be created and registered (see the log)";
      return false;
    }
  }
  return CheckRegistrations(error);
}

// The checks during creation look at one path per pool or slot. This one visits the receivers on
// every created object and its children, inactive ones included, and fails at the first without an
// id.
bool ServerWorld::Impl::CheckRegistrations(std::string& error) const {
  for (const Ref<GameObject>& created : SpawnRoot::allCreatedObjects) {
    if (!created) continue;
    for (const auto* receiver : created->GetComponentsInChildren<VantrelSync::VantrelSyncReceiver>(true)) {
      if (receiver->objId >= 0) continue;
      error = "'" + SceneState::GetFullNamePath(receiver->gameObject()) + "' has no id (see the log)";
      return false;
    }
  }
  return true;
}

bool ServerWorld::Impl::BindBehaviours(std::string& error) {
  // Turns a plan path into its object, or sets `error` and returns null. The callers then give up
  // at once, so a misspelt path in the plan stops the load instead of leaving a prop motionless.
  const auto find = [&](const std::string& path, const std::string& what) -> GameObject* {
    const int16_t id = IdOfPath(path);
    GameObject* object = id < 0 ? nullptr : SceneState::GetGameObject(id);
    if (!object) error = what + ": no synchronised object at '" + path + "'";
    return object;
  };
  // The flags exist for moving ids only; an object with a stationary id, or none, is passed over.
  const auto markYawOnly = [&](GameObject* object) {
    const int16_t id = SceneState::GetObjectId(object);
    if (id >= 0 && id < kMaxMovingObjects) yawOnly[static_cast<size_t>(id)] = 1;
  };
  // A prop moved by a script carries its body along instead of letting it fall.
  const auto scripted = [](GameObject* object) {
    if (auto* body = object->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(true);
    return object;
  };

  for (const world::WalkerPlan& entry : plan.walkers) {
    GameObject* object = find(entry.path, "walker");
    if (!object) return false;
    walkers.push_back({Ref<GameObject>(scripted(object)), world::Patrol(entry.points, entry.speed)});
    markYawOnly(object);
  }
  for (const world::SpinnerPlan& entry : plan.spinners) {
    GameObject* object = find(entry.path, "spinner");
    if (!object) return false;
    spinners.push_back({Ref<GameObject>(scripted(object)), object->transform()->rotation(), entry});
    // For an axis of length 1 this accepts a tilt of up to about 0.8 degrees from vertical. The
    // absolute value lets an axis pointing down count as well.
    if (std::abs(entry.axis.y) > 0.9999f) markYawOnly(object);
  }
  for (const world::PulserPlan& entry : plan.pulsers) {
    GameObject* object = find(entry.path, "pulser");
    if (!object) return false;
    pulsers.push_back({Ref<GameObject>(scripted(object)), entry});
  }
  for (const world::OrbitPlan& entry : plan.orbits) {
    const auto pool = std::find_if(plan.pools.begin(), plan.pools.end(),
                                   [&](const world::PoolPlan& p) { return p.templateName == entry.pool; });
    if (pool == plan.pools.end()) {
      error = "orbit: no pool of '" + entry.pool + "'";
      return false;
    }
    // Each pool member becomes an orbiter with its index and the pool's size, from which OrbitAt
    // works out its own place. All of them share one plan entry by pointer.
    for (int i = 0; i < pool->count; ++i) {
      GameObject* object = find(PoolMemberPath(entry.pool, i), "orbit");
      if (!object) return false;
      orbiters.push_back(
          {Ref<GameObject>(scripted(object)), &entry, static_cast<size_t>(i), static_cast<size_t>(pool->count)});
    }
  }
  for (const world::HazardPlan& entry : plan.hazards) {
    GameObject* object = find(entry.path, "hazard");
    if (!object) return false;
    auto* box = object->GetComponent<engine::BoxCollider>();
    if (!box) {
      error = "hazard: '" + entry.path + "' has no BoxCollider";
      return false;
    }
    // No earlier ends are known yet, so the first check takes the bar as standing still.
    hazards.push_back({Ref<engine::BoxCollider>(box), entry.impulse, std::nullopt});
  }
  // Binds one kind of cycle. Animations also need an animator on the object; sounds and materials
  // are bound to any synchronised object. The id is stored rather than a reference, since the
  // cycles produce records addressed by id.
  const auto addCycles = [&](const std::vector<world::CyclePlan>& entries, CycleKind kind, const char* what) {
    for (const world::CyclePlan& entry : entries) {
      GameObject* object = find(entry.path, what);
      if (!object) return false;
      if (kind == CycleKind::Animation && !object->GetComponent<VantrelSync::VantrelSyncAnimator>()) {
        error = std::string(what) + ": '" + entry.path + "' has no VantrelSyncAnimator";
        return false;
      }
      cycles.push_back({kind, SceneState::GetObjectId(object), world::EventCycle(entry.values, entry.period)});
    }
    return true;
  };
  // The chain stops at the first failure, so `error` describes that entry.
  return addCycles(plan.animations, CycleKind::Animation, "animation") &&
         addCycles(plan.sounds, CycleKind::Sound, "sound") &&
         addCycles(plan.materials, CycleKind::Material, "material");
}

bool ServerWorld::Impl::BindSlots(std::string& error) {
  const size_t spawnCount = plan.spawnPoints.size();
  for (size_t i = 0; i < static_cast<size_t>(settings.maxPlayers); ++i) {
    const int16_t id = IdOfPath(SlotName(i));
    GameObject* avatar = SceneState::GetGameObject(id);
    if (!avatar || !avatar->GetComponent<VantrelSync::VantrelSyncAvatar>()) {
      error = "the '" + std::string(kPlayerTemplate) + "' template has no VantrelSyncAvatar";
      return false;
    }
    Slot slot;
    slot.id = id;
    slot.avatar = Ref<GameObject>(avatar);
    const Vector3 point = plan.spawnPoints[i % spawnCount];
    // Slots share the spawn points in turn, and each full pass moves further along x. With 4
    // points, slot index 9 uses point 1 (9 % 4) in ring 2 (9 / 4) and stands 3 m to the side of
    // it.
    const auto ring = static_cast<float>(i / spawnCount);
    slot.spawn.position = {point.x + ring * kSpawnSpread, point.y, point.z};
    // The slot has no player yet, so this puts the avatar on its spawn pose and switches it off.
    // It also queues the id as replaced, which Load clears at the end.
    ResetSlot(slot);
    yawOnly[static_cast<size_t>(id)] = 1;
    slots.push_back(std::move(slot));
  }
  return true;
}

// Generated objects stand in rows across the ground, so distance culling has something to choose from.
void ServerWorld::Impl::PlaceExtraObjects() {
  // At least one per row, however narrow the world. A 30 m wide world holds 20 per row, so object
  // 45 falls in column 5 of row 2: 7.5 m along x and 3 m along z from the minimum corner.
  const auto perRow = static_cast<int>(std::max(1.0f, (plan.worldMax.x - plan.worldMin.x) / kExtraSpacing));
  for (int i = 0; i < settings.extraObjects; ++i) {
    GameObject* object = SceneState::GetGameObject(IdOfPath(PoolMemberPath(kExtraTemplate, i)));
    if (!object) continue;
    const float x = plan.worldMin.x + kExtraSpacing * static_cast<float>(i % perRow);
    const float z = plan.worldMin.z + kExtraSpacing * static_cast<float>(i / perRow);
    // The z clamp keeps surplus rows on the far edge of the world instead of beyond it.
    object->transform()->SetPosition({x, 0.5f, std::min(z, plan.worldMax.z)});
  }
}

ServerWorld::ServerWorld() : impl_(std::make_unique<Impl>()) {}
ServerWorld::~ServerWorld() = default;

// Fills in three settings and leaves the others at their defaults.
bool ServerWorld::Load(const std::string& worldName, int maxPlayers, int frameRate, std::string& error) {
  WorldSettings settings;
  settings.world = worldName;
  settings.maxPlayers = maxPlayers;
  settings.frameRate = frameRate;
  return Load(settings, error);
}

bool ServerWorld::Load(const WorldSettings& settings, std::string& error) {
  Impl& w = *impl_;
  // The engine is tested as well because a failed load can leave one behind. Such a world is not
  // loaded again; another attempt needs a new ServerWorld.
  if (w.loaded || w.engine) {
    error = "the world is already loaded";
    return false;
  }
  // Each count is limited on its own. Whether pools, slots and scene objects fit together shows
  // later, when an object gets no id.
  if (settings.frameRate <= 0 || settings.maxPlayers < 0 || settings.extraObjects < 0 ||
      settings.maxPlayers > kMaxMovingObjects || settings.extraObjects > kMaxMovingObjects) {
    error = "frame rate must be above 0, players and extra objects 0.." + std::to_string(kMaxMovingObjects);
    return false;
  }
  // The engine and the registry are one per process, so two worlds cannot be loaded side by side.
  if (engine::Engine::exists() || SceneState::instance) {
    error = "another engine or registry is running in this process";
    return false;
  }
  w.settings = settings;
  auto clock = std::make_unique<engine::ManualClock>();
  w.clock = clock.get();
  // The raw pointer is taken before the move, since the engine owns the clock from here on.
  w.engine = std::make_unique<engine::Engine>(std::move(clock));
  engine::RegisterComponentTypes();
  // The world is the client's content: every type it may name, presentation props included.
  RegisterGameTypes();
  if (!settings.resourcesDir.empty()) engine::Resources::SetRoot(settings.resourcesDir);

  if (engine::Resources::Locate("scenes/" + settings.world).empty()) {
    error = "no scene named '" + settings.world + "'";
    return false;
  }
  // A world without a server file simply has nothing that moves by itself.
  if (std::optional<std::string> text = engine::Resources::LoadText("scenes/" + settings.world + ".server")) {
    std::optional<world::WorldPlan> plan = world::WorldPlan::Parse(*text, error);
    if (!plan) {
      error = settings.world + ".server.json: " + error;
      return false;
    }
    w.plan = std::move(*plan);
  }

  w.registry = std::make_unique<SceneState>(true, settings.frameRate);
  SpawnRoot::root = Ref<GameObject>(GameObject::Create("Server"));
  // Sized for every id the registry can give, so binding can set a flag by id without growing the
  // vector.
  w.yawOnly.assign(SceneState::TableSize, 0);
  // Order matters: behaviours are bound by path, and those of orbits lie in pools that
  // CreatePersistentObjects has just made. The slots likewise look up avatars made there.
  if (!w.LoadScenes(error) || !w.CreatePersistentObjects(error) || !w.BindBehaviours(error) || !w.BindSlots(error))
    return false;
  w.PlaceExtraObjects();
  // Only the used front part of the table is copied. This happens after everything is created, so
  // the list covers scene objects, pools and avatars alike.
  const auto moving = static_cast<std::ptrdiff_t>(std::clamp(SceneState::movingObjectsCount, 0, kMaxMovingObjects));
  w.movingHashes.assign(SceneState::movingObjectNameHashes.begin(),
                        SceneState::movingObjectNameHashes.begin() + moving);
  const auto stationary = static_cast<std::ptrdiff_t>(
      std::min(SceneState::stationaryObjects.size(), SceneState::stationaryObjectNameHashes.size()));
  w.stationaryHashes.assign(SceneState::stationaryObjectNameHashes.begin(),
                            SceneState::stationaryObjectNameHashes.begin() + stationary);

  // Puts the props at their poses for round time zero, so the first snapshot already shows them
  // there and not where the scene file has them.
  w.ApplyMotions();
  // The first steps of the cycles are the world's starting state: recorded for joiners, not broadcast.
  w.RunCycles(false);
  w.RebuildObjects();
  // Nobody is connected yet, and joiners get the starting state from the persistent records.
  // Whatever binding queued would only be a repetition.
  w.frameEvents.clear();
  w.replaced.clear();
  w.loaded = true;
  engine::Debug::Log("World " + settings.world + " loaded: " + std::to_string(SceneState::movingObjectsCount) +
                     " moving objects, " + std::to_string(SceneState::stationaryObjects.size()) + " stationary, " +
                     std::to_string(w.slots.size()) + " avatar slots");
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Stepping and snapshots

void ServerWorld::Impl::ApplyMotions() {
  // Every pose in this method is computed from roundTime alone, without reading the previous pose.
  // Frame length therefore does not change the paths, and setting roundTime to zero is enough to
  // bring the props back. Objects that no longer exist are skipped.
  for (Walker& walker : walkers) {
    if (!walker.object) continue;
    const Pose pose = walker.patrol.At(roundTime);
    walker.object->transform()->SetPositionAndRotation(pose.position, pose.rotation);
  }
  for (Spinner& spinner : spinners)
    if (spinner.object)
      spinner.object->transform()->SetRotation(
          world::SpinAt(spinner.start, spinner.settings.axis, spinner.settings.degreesPerSecond, roundTime));
  for (Pulser& pulser : pulsers) {
    if (!pulser.object) continue;
    const float s =
        world::PulseAt(pulser.settings.minScale, pulser.settings.maxScale, pulser.settings.period, roundTime);
    pulser.object->transform()->SetLocalScale({s, s, s});
  }
  for (OrbitMember& member : orbiters)
    if (member.object)
      member.object->transform()->SetPosition(world::OrbitAt(member.orbit->center, member.orbit->radius,
                                                             member.orbit->degreesPerSecond, member.orbit->bounce,
                                                             member.index, member.count, roundTime));
}

void ServerWorld::Impl::RunCycles(bool broadcast) {
  for (Cycle& cycle : cycles) {
    // Empty while no new step is due, which is the usual case in a frame.
    const std::optional<int> value = cycle.steps.Advance(roundTime);
    if (!value) continue;
    switch (cycle.kind) {
      case CycleKind::Animation: SetAnimation(cycle.id, static_cast<uint8_t>(*value & 0xFF), broadcast); break;
      case CycleKind::Sound: {
        // A sound is a passing event and is not stored for joiners, so without a broadcast nothing
        // is left to do. The cycle has still moved on, so this step is not played late.
        if (!broadcast) break;
        VantrelSync::EventSound sound;
        sound.obj_id = cycle.id;
        sound.clip_id = static_cast<int16_t>(*value);
        if (const GameObject* source = SceneState::GetGameObject(cycle.id)) sound.pos = source->transform()->position();
        Broadcast(sound);
        break;
      }
      case CycleKind::Material: {
        VantrelSync::EventMaterial material;
        material.obj_id = cycle.id;
        material.material_id = static_cast<uint8_t>(*value & 0xFF);
        // Stored whether or not it is broadcast: PersistentEvents sends joiners the latest value
        // per object.
        currentMaterial[cycle.id] = material.material_id;
        if (broadcast) Broadcast(material);
        break;
      }
    }
  }
}

void ServerWorld::Impl::RebuildObjects() {
  objects.clear();
  const auto count = static_cast<size_t>(std::clamp(SceneState::movingObjectsCount, 0, kMaxMovingObjects));
  for (size_t id = 0; id < count; ++id) {
    const ObjectInfo& info = SceneState::movingObjects[id];
    const GameObject* object = info.obj.get();
    // Free avatar slots and anything switched off are not in the world for the clients.
    if (!object || !object->activeInHierarchy()) continue;
    const engine::Transform* t = object->transform();
    ObjectSnapshot snapshot;
    snapshot.id = static_cast<int16_t>(id);
    snapshot.position = t->position();
    snapshot.rotation = t->rotation();
    // One number stands for all three axes, which suits the uniform scale the pulsers set; an
    // uneven scale is represented by its x value.
    snapshot.scale = t->localScale().x;
    snapshot.scalable = info.allowScale;
    snapshot.yawOnly = yawOnly[id] != 0;
    snapshot.neverCull = SceneState::movingObjectsNeverCull[id];
    objects.push_back(snapshot);
  }
}

void ServerWorld::Step(float dt) {
  Impl& w = *impl_;
  if (!w.loaded) return;
  // A negative, infinite or NaN step would spoil the round time for good, so it counts as zero.
  // The frame number still goes up.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  // The clock moves before the tick, so components run with the time of the frame being made.
  w.clock->Advance(dt);
  w.engine->Tick();
  w.roundTime += dt;
  ++w.frame;
  w.registry->frameCount = w.frame;
  // After the tick, so the scripted poses replace anything the engine did to these props in it.
  // The hazard test follows because it compares the bars' new ends with those of the last step.
  w.ApplyMotions();
  w.CheckHazards();
  // Round time has passed the limit for hazard deaths after eight seconds. A limit of infinity is
  // never reached, so those killed through KillPlayer wait for an explicit revival.
  for (Impl::Slot& slot : w.slots)
    if (slot.down && w.roundTime >= slot.upAt) w.Revive(slot);
  w.RunCycles(true);
  // Last, so the snapshots include this step's motions and revivals.
  w.RebuildObjects();
}

int32_t ServerWorld::frame() const { return impl_->frame; }
int ServerWorld::frameRate() const { return impl_->settings.frameRate; }

// Filled once by Load; empty before that.
const std::vector<int32_t>& ServerWorld::MovingNameHashes() const { return impl_->movingHashes; }
const std::vector<int32_t>& ServerWorld::StationaryNameHashes() const { return impl_->stationaryHashes; }

std::vector<std::vector<uint8_t>> ServerWorld::PersistentEvents() const {
  // The fixed records create the objects, and the materials that follow refer to them by id, so
  // this order has to stay.
  std::vector<std::vector<uint8_t>> records = impl_->fixedPersistent;
  for (const auto& [id, materialId] : impl_->currentMaterial) {
    VantrelSync::EventMaterial material;
    material.obj_id = id;
    material.material_id = materialId;
    records.push_back(SerializeEvent(material));
  }
  return records;
}

std::vector<std::vector<uint8_t>> ServerWorld::LastAnimations() const {
  std::vector<std::vector<uint8_t>> records;
  for (const auto& [id, animId] : impl_->lastAnimation) {
    VantrelSync::EventAnim anim;
    anim.obj_id = id;
    anim.anim_id = animId;
    records.push_back(SerializeEvent(anim));
  }
  return records;
}

std::vector<std::vector<uint8_t>> ServerWorld::Nicknames() const {
  std::vector<std::vector<uint8_t>> records;
  for (const Impl::Slot& slot : impl_->slots) {
    // Free slots and players without a nickname give no record.
    if (!slot.player) continue;
    const auto player = impl_->players.find(*slot.player);
    if (player == impl_->players.end() || player->second.nickname.empty()) continue;
    if (auto record = impl_->NameTagRecord(slot, player->second.nickname)) records.push_back(std::move(*record));
  }
  return records;
}

// The view is valid until the list is next rebuilt, which Step, ApplyInput, joining, leaving,
// resurrecting and restarting the round all can do.
std::span<const WorldObjectState> ServerWorld::Objects() const { return impl_->objects; }

// ---------------------------------------------------------------------------------------------------
// Players

void ServerWorld::Impl::SetAnimation(int16_t id, uint8_t animId, bool broadcast) {
  // Stored even when nothing is broadcast, so a later joiner still learns it through
  // LastAnimations.
  lastAnimation[id] = animId;
  if (!broadcast) return;
  VantrelSync::EventAnim anim;
  anim.obj_id = id;
  anim.anim_id = animId;
  Broadcast(anim);
}

void ServerWorld::Impl::SetAvatarAnimation(Slot& slot, const char* name) {
  const auto* animator = slot.avatar ? slot.avatar->GetComponent<VantrelSync::VantrelSyncAnimator>() : nullptr;
  if (!animator) return;
  SetAnimation(slot.id, animator->GetAnimId(name), true);
}

// The nickname shows through a set-property record on the name tag's text. It needs a registered name
// tag with a component that has a text property; without one there is nothing the client could apply
// (the record would wait for its target forever), so none is made.
std::optional<std::vector<uint8_t>> ServerWorld::Impl::NameTagRecord(const Slot& slot, const std::string& text) {
  engine::Transform* tag =
      slot.avatar ? GameObjectExtension::FindChildObjectByName(slot.avatar->transform(), kNameTag) : nullptr;
  GameObject* tagObject = tag ? tag->gameObject() : nullptr;
  const int16_t tagId = SceneState::GetObjectId(tagObject);
  // Picks the first component, in the object's own order, that has the property. Any component
  // type will do, so the template is free to choose its text component.
  engine::Component* label = nullptr;
  if (tagObject && tagId >= 0)
    for (size_t i = 0; i < tagObject->componentCount() && !label; ++i)
      if (tagObject->componentAt(i)->GetType().GetProperty(kTextProperty)) label = tagObject->componentAt(i);
  if (!label) {
    // One warning per world is enough: all slots are made from the same template.
    if (!warnedNameTag)
      engine::Debug::LogWarning(
          "Nicknames are not shown: the avatar's NameTag needs a VantrelSyncReceiver and a "
          "component with a text property");
    warnedNameTag = true;
    return std::nullopt;
  }
  VantrelSync::EventComponentSetProperty record;
  record.obj_id = tagId;
  if (!record.BindComponent(tagObject, label->GetType().name())) return std::nullopt;
  record.property_hash = NameHash(kTextProperty);
  record.value = FitWireString(text);
  return SerializeEvent(record);
}

std::string ServerWorld::Impl::DisplayName(uint64_t playerId) const {
  // The nickname wins, then the avatar's object name such as "Player_1", and "Guest" for
  // spectators and unknown ids.
  const auto player = players.find(playerId);
  if (player == players.end()) return "Guest";
  if (!player->second.nickname.empty()) return player->second.nickname;
  if (player->second.slot) return slots[*player->second.slot].avatar->name();
  return "Guest";
}

void ServerWorld::Impl::ResetSlot(Slot& slot) {
  if (!slot.avatar) return;
  slot.avatar->transform()->SetPositionAndRotation(slot.spawn.position, slot.spawn.rotation);
  slot.walking = false;
  // Queued even if the avatar already stood on its spawn pose; a repeated id is removed in
  // TakeReplacedIds.
  replaced.push_back(slot.id);
  // Needs slot.player as it will be from now on: StandUp queues a camera change for that player,
  // and the line below switches the avatar by it. Callers therefore set or clear the player before
  // the reset.
  if (slot.down) StandUp(slot);
  // A free slot stays out of the state packets until a player takes it.
  slot.avatar->SetActive(slot.player.has_value());
}

ServerWorld::Impl::Slot* ServerWorld::Impl::SlotOfPlayer(uint64_t playerId) {
  const auto found = players.find(playerId);
  return found == players.end() || !found->second.slot ? nullptr : &slots[*found->second.slot];
}

Pose ServerWorld::Impl::SpectatorPose(const Player* player) const {
  if (player && player->follow)
    if (const GameObject* target = SceneState::GetGameObject(*player->follow)) {
      // An avatar at the origin facing +z is watched from (0, 3, -6): six metres behind and three
      // up, turned towards it. If the followed object is gone, the plan's fixed overview is used
      // instead.
      const Pose followed = PoseOf(*target);
      Pose pose;
      pose.position =
          followed.position - (followed.rotation * Vector3::forward()) * kFollowBehind + Vector3::up() * kFollowAbove;
      pose.rotation = Quaternion::LookRotation(followed.position - pose.position);
      return pose;
    }
  return {plan.spectatorPosition, Quaternion::LookRotation(plan.spectatorLookAt - plan.spectatorPosition)};
}

std::optional<int16_t> ServerWorld::JoinAsPlayer(uint64_t playerId) {
  Impl& w = *impl_;
  if (!w.loaded) return std::nullopt;
  // Creates the entry if the player is new. It stays when no slot is free, so a refused player
  // goes on as a spectator with nickname and follow target kept.
  Impl::Player& player = w.players[playerId];
  // Joining twice is harmless: the same id comes back, with no second chat line or reset.
  if (player.slot) return w.slots[*player.slot].id;
  const auto free = std::find_if(w.slots.begin(), w.slots.end(), [](const Impl::Slot& s) { return !s.player; });
  if (free == w.slots.end()) return std::nullopt;
  // Both directions of the link are set before ResetSlot, which switches the avatar on only if the
  // slot has a player.
  free->player = playerId;
  player.slot = static_cast<size_t>(free - w.slots.begin());
  player.follow.reset();
  w.ResetSlot(*free);
  w.SetAvatarAnimation(*free, "Idle");
  if (!player.nickname.empty())
    if (auto record = w.NameTagRecord(*free, player.nickname)) w.frameEvents.push_back(std::move(*record));
  // No avatar change is queued in this method. The "Join" action in OnClientEvent does that; other
  // callers get the id as the result.
  w.Chat(w.DisplayName(playerId) + " joined the game.");
  w.RebuildObjects();
  return free->id;
}

void ServerWorld::Leave(uint64_t playerId) {
  Impl& w = *impl_;
  const auto found = w.players.find(playerId);
  if (found == w.players.end()) return;
  if (found->second.slot) {
    Impl::Slot& slot = w.slots[*found->second.slot];
    // Blanks the tag with an empty text, so the next user of the slot does not inherit this name.
    if (!found->second.nickname.empty())
      if (auto record = w.NameTagRecord(slot, "")) w.frameEvents.push_back(std::move(*record));
    // Said before the slot is freed: a player without a nickname is named after the avatar they
    // still hold.
    w.Chat(w.DisplayName(playerId) + " left the game.");
    // Cleared before the reset, so ResetSlot switches the avatar off, and standing a dead one up
    // queues no camera change for someone who is gone.
    slot.player.reset();
    w.lastAnimation.erase(slot.id);
    w.ResetSlot(slot);
    // Spectators who watched this avatar go back to the overview.
    for (auto& [otherId, other] : w.players)
      if (other.follow == slot.id) {
        other.follow.reset();
        w.avatarChanges.push_back(otherId);
      }
    w.RebuildObjects();
  }
  w.players.erase(found);
  // A change still waiting would make TakeAvatarChanges call AvatarEvent, which creates an entry
  // for any id it is given, and the player would be back in the table.
  std::erase(w.avatarChanges, playerId);
}

std::optional<int16_t> ServerWorld::AvatarOf(uint64_t playerId) const {
  const auto found = impl_->players.find(playerId);
  if (found == impl_->players.end() || !found->second.slot) return std::nullopt;
  return impl_->slots[*found->second.slot].id;
}

// Counts taken slots, so spectators are not included.
int ServerWorld::playerCount() const {
  return static_cast<int>(std::count_if(impl_->slots.begin(), impl_->slots.end(),
                                        [](const Impl::Slot& s) { return s.player.has_value(); }));
}

int ServerWorld::maxPlayers() const { return static_cast<int>(impl_->slots.size()); }

std::vector<uint8_t> ServerWorld::AvatarEvent(uint64_t playerId, int clientId, bool spectator) const {
  Impl& w = *impl_;
  // Remembered so that TakeAvatarChanges can build later records with the same client id. It also
  // creates the entry of a player seen for the first time, although the method is const.
  w.players[playerId].clientId = clientId;
  VantrelSync::EventAvatar avatar;
  // The field holds 16 bits, so larger ids are pinned to the limit: 40000 becomes 32767 rather
  // than wrapping to a negative number.
  avatar.clientID = static_cast<int16_t>(
      std::clamp(clientId, int{std::numeric_limits<int16_t>::min()}, int{std::numeric_limits<int16_t>::max()}));
  avatar.playerID = playerId;
  const auto found = w.players.find(playerId);
  const Impl::Player* player = found == w.players.end() ? nullptr : &found->second;
  // The spectator flag wins over a held slot: the player then gets the spectator view and id -1,
  // while the slot stays theirs.
  if (player && player->slot && !spectator) {
    const Impl::Slot& slot = w.slots[*player->slot];
    const Pose pose = PoseOf(*slot.avatar);
    avatar.avatarID = slot.id;
    avatar.clientUIMode = static_cast<uint8_t>(slot.down ? ClientUIMode::Dead : ClientUIMode::Alive);
    avatar.pos = pose.position;
    avatar.rot = pose.rotation;
  } else {
    const Pose pose = w.SpectatorPose(player);
    avatar.avatarID = -1;
    avatar.clientUIMode = static_cast<uint8_t>(ClientUIMode::Spectating);
    avatar.pos = pose.position;
    avatar.rot = pose.rotation;
  }
  return SerializeEvent(avatar);
}

void ServerWorld::ApplyInput(uint64_t playerId, const InputState& input, const engine::Quaternion& cameraRotation,
                             float dt) {
  Impl& w = *impl_;
  const auto found = w.players.find(playerId);
  if (found == w.players.end() || !found->second.slot) return;
  Impl::Slot& slot = w.slots[*found->second.slot];
  // The dead do not walk.
  if (slot.down) return;
  const Pose current = PoseOf(*slot.avatar);
  // The walking height is that of the slot's spawn point and the borders are the world's, whatever
  // the avatar's present height.
  const world::WalkArea area{slot.spawn.position.y, w.plan.worldMin, w.plan.worldMax};
  const std::optional<Pose> next = world::WalkStep(current, input.movement, cameraRotation, w.plan.walkSpeed, dt, area);
  // No result means no change: pose, animation and snapshots stay as they are.
  if (!next) return;
  slot.avatar->transform()->SetPositionAndRotation(next->position, next->rotation);
  // Only movement across the ground counts. Turning on the spot, or pushing against a border
  // without getting anywhere, leaves x and z equal and shows as idle.
  const bool walking = next->position.x != current.position.x || next->position.z != current.position.z;
  // Sent on a change only, so a long walk costs one "Walk" record, not one per input.
  if (walking != slot.walking) w.SetAvatarAnimation(slot, walking ? "Walk" : "Idle");
  slot.walking = walking;
  w.RebuildObjects();
}

// ---------------------------------------------------------------------------------------------------
// Client events

void ServerWorld::OnClientEvent(uint64_t playerId, const VantrelSync::SceneEvent& e) {
  using VantrelSync::EventType;
  Impl& w = *impl_;
  if (!w.loaded) return;
  switch (static_cast<EventType>(e.type)) {
    case EventType::ChatMessage: {
      // The type number alone does not prove the class, so an event whose object does not match is
      // ignored; the other cases do the same.
      const auto* chat = dynamic_cast<const VantrelSync::EventChatMessage*>(&e);
      if (!chat || chat->message.empty()) return;
      w.Chat(w.DisplayName(playerId) + ": " + chat->message);
      return;
    }
    case EventType::Nickname: {
      const auto* nickname = dynamic_cast<const VantrelSync::EventNickname*>(&e);
      if (!nickname || nickname->nickname.empty()) return;
      // A nickname may arrive before the player joins. It is kept here, and JoinAsPlayer puts it
      // on the tag.
      Impl::Player& player = w.players[playerId];
      player.nickname = FitWireString(nickname->nickname);
      if (player.slot)
        if (auto record = w.NameTagRecord(w.slots[*player.slot], player.nickname))
          w.frameEvents.push_back(std::move(*record));
      return;
    }
    case EventType::ClientUIAction: {
      const auto* action = dynamic_cast<const VantrelSync::EventClientUIAction*>(&e);
      if (!action) return;
      constexpr std::string_view kFollow = "Follow ";
      if (action->action == "Join") {
        // A repeated "Join" succeeds as well, so this check keeps it from sending the player
        // another avatar record.
        const bool wasPlaying = AvatarOf(playerId).has_value();
        if (!JoinAsPlayer(playerId)) {
          engine::Debug::Log("Join refused for " + w.DisplayName(playerId) + ": every avatar slot is taken");
        } else if (!wasPlaying) {
          w.avatarChanges.push_back(playerId);
        }
      } else if (std::string_view(action->action).starts_with(kFollow)) {
        const std::string_view number = std::string_view(action->action).substr(kFollow.size());
        int16_t id = -1;
        // The whole rest of the text must be a number that fits an id. "Follow 12" gives 12;
        // "Follow 12x" stops before the end, "Follow 70000" is out of range and "Follow " has no
        // digits, so all three are refused.
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), id);
        const bool occupied =
            std::any_of(w.slots.begin(), w.slots.end(), [id](const Impl::Slot& s) { return s.id == id && s.player; });
        if (ec != std::errc() || end != number.data() + number.size() || !occupied) {
          engine::Debug::Log("Follow: no player's avatar has id '" + std::string(number) + "'");
          return;
        }
        w.players[playerId].follow = id;
        w.avatarChanges.push_back(playerId);
      } else {
        engine::Debug::Log("Interface action '" + action->action + "' has no meaning in this world");
      }
      return;
    }
    case EventType::PlayerState: {
      const auto* state = dynamic_cast<const VantrelSync::EventPlayerState*>(&e);
      // States above AFK are ignored, and of those accepted only AFK marks the player as away.
      if (!state || state->state > static_cast<uint8_t>(PlayerState::AFK)) return;
      w.players[playerId].away = state->state == static_cast<uint8_t>(PlayerState::AFK);
      return;
    }
    default: return;
  }
}

std::vector<std::vector<uint8_t>> ServerWorld::TakeFrameEvents() { return std::exchange(impl_->frameEvents, {}); }

std::vector<int16_t> ServerWorld::TakeReplacedIds() {
  // Exchanging the list empties it, so each jump is reported once. An id can be queued several
  // times in a frame, and sorting brings the repeats together for unique.
  std::vector<int16_t> ids = std::exchange(impl_->replaced, {});
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::vector<std::pair<uint64_t, std::vector<uint8_t>>> ServerWorld::TakeAvatarChanges() {
  // Several causes in one frame, such as a death and a revival, end in one record that shows the
  // final state.
  std::vector<uint64_t> changed = std::exchange(impl_->avatarChanges, {});
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> records;
  for (const uint64_t playerId : changed) {
    const auto found = impl_->players.find(playerId);
    const int clientId = found == impl_->players.end() ? 0 : found->second.clientId;
    records.emplace_back(playerId, AvatarEvent(playerId, clientId, false));
  }
  return records;
}

std::string ServerWorld::NicknameOf(uint64_t playerId) const {
  const auto found = impl_->players.find(playerId);
  return found == impl_->players.end() ? std::string() : found->second.nickname;
}

bool ServerWorld::IsAway(uint64_t playerId) const {
  const auto found = impl_->players.find(playerId);
  return found != impl_->players.end() && found->second.away;
}

// ---------------------------------------------------------------------------------------------------
// Round and broadcasts

void ServerWorld::RestartRound() {
  Impl& w = *impl_;
  if (!w.loaded) return;
  // First in the queue, so that the animations, name tags and other records below are applied
  // after the clients' reset.
  w.Broadcast(VantrelSync::EventResetFrameCount());
  // The frame clock starts over: the clients resynchronise their clocks with it at once.
  w.Broadcast(VantrelSync::EventResyncTime());
  w.frame = 0;
  // Zeroed before the cycles run, because Advance compares against it. Restart makes their first
  // steps due again, and this time they are broadcast.
  w.roundTime = 0;
  w.registry->frameCount = 0;
  for (Impl::Cycle& cycle : w.cycles) cycle.steps.Restart();
  w.RunCycles(true);
  for (Impl::Slot& slot : w.slots) {
    // Also ends deaths: a fallen avatar is stood up here, whatever time it was due.
    w.ResetSlot(slot);
    if (slot.player) w.SetAvatarAnimation(slot, "Idle");
  }
  // The reset clears every name tag on the clients; the nicknames go out again after it.
  for (std::vector<uint8_t>& record : Nicknames()) w.frameEvents.push_back(std::move(record));
  w.ApplyMotions();
  w.RebuildObjects();
  // Every prop went back to its start: none of them glides there.
  for (const WorldObjectState& object : w.objects) w.replaced.push_back(object.id);
}

void ServerWorld::Say(const std::string& text) {
  if (impl_->loaded) impl_->Chat("Server: " + text);
}

std::vector<uint8_t> ServerWorld::ResyncTimeEvent(int delayMs) const {
  VantrelSync::EventResyncTime resync;
  // The record carries whole milliseconds up to 255.
  resync.delay_ms = static_cast<uint8_t>(std::clamp(delayMs, 0, 255));
  return SerializeEvent(resync);
}

// ---------------------------------------------------------------------------------------------------
// Deaths

void ServerWorld::Impl::CheckHazards() {
  for (Hazard& hazard : hazards) {
    const engine::BoxCollider* box = hazard.box.get();
    if (!box || !box->gameObject()->activeInHierarchy() || !box->enabled()) continue;
    const engine::Transform* t = box->transform();
    // The bar lies along its longest side.
    const Vector3 size = box->size();
    // Half the bar as a vector in the box's own space; on a tie x goes before y and y before z. A
    // box of 4 by 0.2 by 0.2 gives (2, 0, 0), so the ends lie 2 to either side of its centre.
    const Vector3 along = size.x >= size.y && size.x >= size.z ? Vector3(size.x / 2, 0, 0)
                          : size.y >= size.z                   ? Vector3(0, size.y / 2, 0)
                                                               : Vector3(0, 0, size.z / 2);
    const std::pair<Vector3, Vector3> ends{t->TransformPoint(box->center() - along),
                                           t->TransformPoint(box->center() + along)};
    // Without earlier ends the bar is compared with itself, which gives a sweep without movement.
    const std::pair<Vector3, Vector3> last = hazard.last.value_or(ends);
    hazard.last = ends;
    const world::BarSweep sweep{ends.first, ends.second, last.first, last.second};
    const Vector3 scale = t->lossyScale();
    // The overlap query gets half sizes in world units. The absolute value covers mirrored
    // objects: size 4 at scale -0.5 gives 1, not -1.
    const Vector3 half{std::abs(size.x * scale.x) / 2, std::abs(size.y * scale.y) / 2, std::abs(size.z * scale.z) / 2};
    for (const engine::Collider* touched :
         engine::Engine::current().physics().OverlapBox(t->TransformPoint(box->center()), half, t->rotation())) {
      // The touched collider may sit on any bone, so the slot is found by asking whose avatar it
      // lies under.
      const auto slot = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) {
        return s.avatar && touched->transform()->IsChildOf(s.avatar->transform());
      });
      // One avatar can turn up several times, once per touched collider. After the first, `down`
      // is set and the rest are skipped, so a hit kills once.
      if (slot == slots.end() || !slot->player || slot->down) continue;
      const auto* ragdoll = slot->avatar->GetComponent<VantrelSync::RagDoll>();
      if (!ragdoll) continue;
      // A missing bone is filled in with the avatar's position rather than left out, so positions
      // in this list keep matching the ragdoll's bone numbers.
      std::vector<Vector3> bones;
      for (const Ref<GameObject>& bone : ragdoll->bonesWithRB)
        bones.push_back((bone ? bone.get() : slot->avatar.get())->transform()->position());
      Kill(*slot, world::ShotFromBar(sweep, bones, hazard.impulse), roundTime + kDownSeconds);
    }
  }
}

void ServerWorld::Impl::CallRagdoll(const Slot& slot, const char* method, const std::optional<std::string>& args) {
  // Fills in target, method and component for both kinds of record. If the component cannot be
  // bound, no call is sent.
  const auto address = [&](VantrelSync::EventComponentInvokeMethod& call) {
    call.obj_id = slot.id;
    call.method_hash = NameHash(method);
    return call.BindComponent(slot.avatar.get(), kRagdollType);
  };
  if (args) {
    VantrelSync::EventComponentInvokeMethodWithArgs call;
    call.args = *args;
    if (address(call)) Broadcast(call);
  } else {
    VantrelSync::EventComponentInvokeMethod call;
    if (address(call)) Broadcast(call);
  }
}

bool ServerWorld::Impl::Kill(Slot& slot, const std::optional<world::RagdollShot>& shot, double upAt) {
  // Without a ragdoll nothing changes and the caller learns that the kill failed.
  auto* ragdoll = slot.avatar ? slot.avatar->GetComponent<VantrelSync::RagDoll>() : nullptr;
  if (!ragdoll) return false;
  if (shot) {
    // The shot goes before Die, here and in the queued records, so the server's body and the
    // clients' bodies get the same calls in the same order.
    ragdoll->ShootPlayer(shot->bone, shot->force);
    CallRagdoll(slot, "ShootPlayer",
                std::to_string(shot->bone) + "," + VantrelSync::ObjectToString(engine::ToValue(shot->force)));
  }
  ragdoll->Die();
  CallRagdoll(slot, "Die", std::nullopt);
  slot.down = true;
  // Replaces an earlier limit. Someone lying after a hazard who is then killed through KillPlayer
  // gets infinity and no longer gets up by themselves.
  slot.upAt = upAt;
  slot.walking = false;
  // The dead player's camera follows the body.
  if (slot.player) avatarChanges.push_back(*slot.player);
  return true;
}

void ServerWorld::Impl::Revive(Slot& slot) {
  if (auto* ragdoll = slot.avatar->GetComponent<VantrelSync::RagDoll>()) {
    // The body is brought to the spawn point while still down and stood up afterwards; the clients
    // receive the two calls in that order too.
    ragdoll->Teleport(slot.spawn.position);
    CallRagdoll(slot, "Teleport", VantrelSync::ObjectToString(engine::ToValue(slot.spawn.position)));
  }
  // Teleport is given a position only, so the facing is set separately. The id is queued as
  // replaced, so clients do not glide the avatar across the map.
  slot.avatar->transform()->SetRotation(slot.spawn.rotation);
  replaced.push_back(slot.id);
  StandUp(slot);
  if (slot.player) SetAvatarAnimation(slot, "Idle");
}

void ServerWorld::Impl::StandUp(Slot& slot) {
  if (auto* ragdoll = slot.avatar->GetComponent<VantrelSync::RagDoll>()) {
    ragdoll->Resurrect();
    CallRagdoll(slot, "Resurrect", std::nullopt);
  }
  // The change queued next is turned into a record later, and AvatarEvent then reads this flag to
  // report the player as alive.
  slot.down = false;
  if (slot.player) avatarChanges.push_back(*slot.player);
}

bool ServerWorld::KillPlayer(uint64_t playerId, const std::optional<world::RagdollShot>& shot) {
  // False for spectators and unknown players, who have no avatar to kill.
  Impl::Slot* slot = impl_->SlotOfPlayer(playerId);
  return slot && impl_->Kill(*slot, shot, std::numeric_limits<double>::infinity());
}

bool ServerWorld::ResurrectPlayer(uint64_t playerId) {
  Impl::Slot* slot = impl_->SlotOfPlayer(playerId);
  if (!slot || !slot->down) return false;
  impl_->Revive(*slot);
  // Revive moves the avatar outside a step, so the snapshots are renewed here rather than at the
  // next Step.
  impl_->RebuildObjects();
  return true;
}

bool ServerWorld::IsDown(uint64_t playerId) const {
  const Impl::Slot* slot = impl_->SlotOfPlayer(playerId);
  return slot && slot->down;
}

}  // namespace devserver
