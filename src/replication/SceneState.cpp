/*
 * Assigns the 16-bit ids of scene objects and keeps the tables looked up by them. The first
 * instance built creates the tables through Reinitialise; registration then fills a slot, either
 * counting up locally or, once mapServerIds is set, taking the id the server's list holds for the
 * hash of the object's path. GetObjectId and GetGameObject translate between objects and ids over
 * the same tables. OnDestroy of the owning instance empties them but keeps the recorded paths and
 * scales, which ResetStatics clears as well.
 */
#include "replication/SceneState.h"

#include <algorithm>
#include <string_view>

#include "platform/services/Debug.h"
#include "replication/NameHash.h"
#include "replication/SpawnRoot.h"
#include "replication/SyncTransformSettings.h"

namespace {

using engine::Debug;
using engine::GameObject;

bool TablesExist() { return SceneState::movingObjects.size() == SceneState::TableSize; }

// The path at the object's first registration: renaming or moving it later keeps its id.
const std::string& CachedNamePath(const GameObject& obj) {
  // try_emplace adds an empty string only for an unknown instance id, so the parent walk runs once
  // per object.
  auto [entry, added] = SceneState::originalNamePath.try_emplace(obj.GetInstanceID());
  if (added) entry->second = SceneState::GetFullNamePath(&obj);
  return entry->second;
}

// The server instance refuses a second object with the same path: the hash could not tell them apart.
bool RecordUniqueHash(std::string_view caller, const std::string& path, int32_t hash, int16_t id) {
  // On a clash the first owner's id stays in the map, which is what the message reports.
  auto [entry, added] = SceneState::mapRegisteredHashes.try_emplace(hash, id);
  if (added) return true;
  Debug::LogError(std::string(caller) + ": ERROR object name in not unique! " + path + " is already registered as " +
                  std::to_string(entry->second));
  return false;
}

}  // namespace

SceneState::SceneState(bool server, int frameRate) {
  // Later instances leave the statics alone and share them; of the fields here only frameCount is
  // their own.
  if (!instance) {
    instance = this;
    isServer = server;
    serverFrameRate = static_cast<float>(frameRate);
    interframeTime = 1.0f / serverFrameRate;
    Reinitialise();
    gameTime = 0;
  }
  frameCount = 0;
}

SceneState::~SceneState() {
  if (instance == this) instance = nullptr;
}

// Leaves stationaryObjects and mapServerIds as they are; assign overwrites old entries as well as
// setting the size.
void SceneState::Reinitialise() {
  mapRegisteredHashes.clear();
  movingObjectsCount = 0;
  movingObjects.assign(TableSize, ObjectInfo());
  movingObjectNameHashes.assign(TableSize, 0);
  movingObjectsNeverCull.assign(TableSize, false);
  movingObjectsAgressiveCull.assign(TableSize, false);
  movingObjectsOOPrioritySq.assign(TableSize, 0.0f);
  stationaryObjectNameHashes.assign(TableSize, 0);
}

void SceneState::OnDestroy() {
  if (instance != this) return;
  Debug::Log("Destroying SceneState statics");
  movingObjectsCount = 0;
  movingObjects = {};
  movingObjectNameHashes = {};
  movingObjectsNeverCull = {};
  movingObjectsAgressiveCull = {};
  movingObjectsOOPrioritySq = {};
  stationaryObjectNameHashes = {};
  mapServerIds.reset();
  mapRegisteredHashes.clear();
  stationaryObjects.clear();
  SpawnRoot::DestroyAll();
  instance = nullptr;
  loadedScene = false;
}

int16_t SceneState::RegisterMovingObject(GameObject* obj, bool ignore_remap) {
  if (!obj) {
    Debug::LogError("RegisterMovingObject: obj is NULL");
    return -1;
  }
  const std::string& path = CachedNamePath(*obj);
  if (!TablesExist()) {
    Debug::LogError("RegisterMovingObject: ERROR " + path + " registered before the registry exists");
    return -1;
  }
  // An id comes from the server's map or from the local count; with ignore_remap the local count
  // is used even when the map exists.
  const bool remap = mapServerIds && !ignore_remap;
  // With the server's lists the count is the length of its moving list, and the id comes from there.
  if (!remap && movingObjectsCount >= maxMovingObjects) {
    Debug::LogError("RegisterMovingObject: " + path +
                    " Error capacity exceeded: " + std::to_string(movingObjectsCount));
    return -1;
  }
  if (const int16_t existing = GetObjectId(obj); existing != -1) {
    Debug::LogError("RegisterMovingObject: ERROR " + path + " is already registered as " + std::to_string(existing));
    return -1;
  }
  auto id = static_cast<int16_t>(movingObjectsCount);
  const int32_t hash = NameHash(path);
  if (remap) {
    auto found = mapServerIds->find(hash);
    if (found == mapServerIds->end()) {
      Debug::LogError("RegisterMovingObject: ERROR Remapping idx not found for " + path + " with hash " +
                      std::to_string(hash));
      return -1;
    }
    id = found->second;
    // The map holds the ids of both lists, so a path the server knows as stationary, 4095 or
    // above, is turned away here before it indexes the moving tables.
    if (id < 0 || id >= maxMovingObjects) {
      Debug::LogError("RegisterMovingObject: ERROR " + path + " is not a moving object on the server, its id is " +
                      std::to_string(id));
      return -1;
    }
  }
  if (isServer) {
    // Done before the count rises and the slot is written, so a refused duplicate uses up no
    // moving id.
    if (!RecordUniqueHash("RegisterMovingObject", path, hash, id)) return -1;
    movingObjectNameHashes[static_cast<size_t>(id)] = hash;
  }
  if (!remap) ++movingObjectsCount;

  const auto slot = static_cast<size_t>(id);
  // The slot must be filled before the priority is worked out below, which reads the radius
  // measured here.
  movingObjects[slot] = ObjectInfo(obj);
  const std::optional<SyncTransformSettings> sync = SyncTransformSettings::Find(*obj);
  if (!sync) {
    Debug::LogError("RegisterMovingObject: " + path + " does not have a VantrelSyncTransform");
    // The object stays registered under its id; only its culling and priority entries are left as
    // they were.
    return id;
  }
  sync->SetObjId(id);
  movingObjectsNeverCull[slot] = sync->neverCull;
  movingObjectsAgressiveCull[slot] = sync->aggressiveCull;
  // Everything inside the game rooms is culled hard, except their doors.
  if (path.find("Interactives/GameRooms") != std::string::npos && path.find("Door") == std::string::npos) {
    movingObjectsAgressiveCull[slot] = true;
    if (logAssetWarnings) Debug::Log("Setting movingObjectsAgressiveCull on " + path);
  }
  const float radius = movingObjects[slot].radius;
  // Radius 2 and priority 3 give 1 / (4 * 9), about 0.028; a larger radius or priority gives a
  // smaller value, and 0 lies below them.
  movingObjectsOOPrioritySq[slot] =
      sync->alwaysNearest ? 0.0f : 1.0f / (radius * radius * (sync->priority * sync->priority));
  return id;
}

int16_t SceneState::RegisterStationaryObject(GameObject* obj, bool ignore_remap) {
  if (!obj) {
    Debug::LogError("RegisterStationaryObject: obj is NULL");
    return -1;
  }
  const std::string& path = CachedNamePath(*obj);
  if (const int16_t existing = GetObjectId(obj); existing != -1) {
    Debug::LogError("RegisterStationaryObject: ERROR " + path + " is already registered as " +
                    std::to_string(existing));
    return -1;
  }
  // Kept as int so that the id can count past 8190 without wrapping; with 3 entries present the
  // next id is 4095 + 3 = 4098.
  int id = FirstStationaryId + static_cast<int>(stationaryObjects.size());
  const int32_t hash = NameHash(path);
  if (!mapServerIds || ignore_remap) {
    stationaryObjects.emplace_back(obj);
  } else {
    auto found = mapServerIds->find(hash);
    if (found == mapServerIds->end()) {
      Debug::LogError("RegisterStationaryObject: ERROR Remapping idx not found for " + path + " with hash " +
                      std::to_string(hash));
      return -1;
    }
    id = found->second;
    if (id < FirstStationaryId || id > LastStationaryId) {
      Debug::LogError("RegisterStationaryObject: ERROR " + path +
                      " is not a stationary object on the server, its id is " + std::to_string(id));
      return -1;
    }
    // Id 4100 goes to index 5; a list of 3 entries would first grow to 6, with 3 and 4 left null.
    const auto index = static_cast<size_t>(id - FirstStationaryId);
    // The handshake leaves a placeholder per server entry; a short list is padded with holes.
    if (index >= stationaryObjects.size()) stationaryObjects.resize(index + 1);
    stationaryObjects[index] = obj;
  }
  const bool inRange = id <= LastStationaryId;
  if (isServer) {
    // Beyond the last id there is neither a hash slot nor an id to record.
    if (inRange && !RecordUniqueHash("RegisterStationaryObject", path, hash, static_cast<int16_t>(id))) return -1;
    if (inRange && TablesExist()) stationaryObjectNameHashes[static_cast<size_t>(id - FirstStationaryId)] = hash;
  }
  if (inRange) return static_cast<int16_t>(id);
  Debug::LogError("RegisterStationaryObject: " + path + " Error capacity exceeded: " + std::to_string(id));
  return -1;
}

int16_t SceneState::GetObjectId(const GameObject* obj) {
  if (!obj) return -1;
  // The search stops at the smaller of count and table size, so neither a negative count nor an
  // empty table leads to a read outside it.
  const auto moving = std::min(static_cast<size_t>(std::max(movingObjectsCount, 0)), movingObjects.size());
  for (size_t i = 0; i < moving; ++i)
    if (movingObjects[i].obj == obj) return static_cast<int16_t>(i);
  for (size_t i = 0; i < stationaryObjects.size(); ++i)
    if (stationaryObjects[i] == obj) return static_cast<int16_t>(FirstStationaryId + static_cast<int>(i));
  return -1;
}

GameObject* SceneState::GetGameObject(int16_t id) {
  if (id < 0) return nullptr;
  // Ids from the count up to 4094 belong to no object and fall through to null.
  if (id < movingObjectsCount) {
    const auto slot = static_cast<size_t>(id);
    return slot < movingObjects.size() ? movingObjects[slot].obj.get() : nullptr;
  }
  if (id < FirstStationaryId) return nullptr;
  const auto index = static_cast<size_t>(id - FirstStationaryId);
  return index < stationaryObjects.size() ? stationaryObjects[index].get() : nullptr;
}

std::string SceneState::GetFullNamePath(const GameObject* obj) {
  if (!obj) return "null";
  std::string path = obj->name();
  const GameObject* root = SpawnRoot::root.get();
  // Names are put in front while climbing: Handle under Door under Room becomes Door/Handle, then
  // Room/Door/Handle.
  for (const GameObject* parent = obj->parentObject(); parent && parent != root; parent = parent->parentObject())
    path = parent->name() + "/" + path;
  return path;
}

void SceneState::AddFrameCountResetHook(FrameCountReset what, std::function<void()> hook) {
  // upper_bound places a hook after those of equal rank, so hooks run in enum order and, within
  // one value, in the order they were added.
  auto after = std::upper_bound(frameCountResetHooks.begin(), frameCountResetHooks.end(), what,
                                [](FrameCountReset w, const auto& entry) { return w < entry.first; });
  frameCountResetHooks.emplace(after, what, std::move(hook));
}

void SceneState::ResetFrameCount() {
  // Without an instance there is no count to clear, but the hooks still run.
  if (instance) instance->frameCount = 0;
  for (const auto& [what, hook] : frameCountResetHooks) hook();
}

int32_t SceneState::GetFrameCount() { return instance ? instance->frameCount : 0; }

// Works without an instance and destroys no created objects; isServer goes back to true until the
// next first instance stores its own kind.
void SceneState::ResetStatics() {
  isServer = true;
  loadedScene = false;
  logAssetWarnings = false;
  movingObjectsCount = 0;
  playerCount = 0;
  gameTime = 0;
  serverFrameRate = 0;
  interframeTime = 0;
  movingObjects = {};
  movingObjectNameHashes = {};
  movingObjectsNeverCull = {};
  movingObjectsAgressiveCull = {};
  movingObjectsOOPrioritySq = {};
  stationaryObjects.clear();
  stationaryObjectNameHashes = {};
  mapServerIds.reset();
  instance = nullptr;
  mapRegisteredHashes.clear();
  originalNamePath.clear();
  originalScale.clear();
}
