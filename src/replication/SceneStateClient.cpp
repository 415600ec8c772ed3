/*
 * Receives server packets for one client, first the handshake and then the running state.
 * OnClientReceiveState reads the stage byte and compares it with the stage held in clientState;
 * handshake packets go to ReceiveHandshake, which fills the id map, runs event batches or binds
 * the avatar, and moves to the next stage after a stage's last batch. State packets go through
 * only once the handshake is complete. Events that cannot run yet wait in eventsToTryLater until
 * ExecuteAnyWaitingEvents is called. Instances other than the owner share its registry and scene,
 * so they follow the batches without changing either.
 */
#include "replication/SceneStateClient.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "connection/ClientCore.h"
#include "diagnostics/ClientStats.h"
#include "events/EventAvatar.h"
#include "events/EventClientStateSetProperty.h"
#include "events/EventComponentSetProperty.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/MathFormat.h"
#include "platform/services/Debug.h"
#include "presentation/hud/HUDUI.h"
#include "replication/ClientState.h"
#include "replication/SpawnRoot.h"

namespace {

using engine::GameObject;

// Under the spawn root when there is one, so the decoder's objects go with the created objects.
void PlaceUnderSpawnRoot(GameObject* obj) {
  if (GameObject* root = SpawnRoot::root.get()) obj->transform()->SetParent(root->transform(), false);
}

using engine::Debug;
using VantrelSync::EventType;
using VantrelSync::EventTypeName;
using VantrelSync::SceneEvent;

// Type byte that ends an event list.
constexpr uint8_t EndOfEvents = 255;
// One placeholder per stationary id at most.
constexpr int32_t StationarySlots = SceneState::LastStationaryId - SceneState::FirstStationaryId + 1;

std::string ReceivedStageLine(uint8_t stage, const PacketReader& reader) {
  std::string line = "received_handshake_stage=" + std::to_string(stage);
  if (reader.HasFailedReads()) line += " HasFailedReads!";
  return line;
}

std::string ReadPosition(const PacketReader& reader) {
  return std::to_string(reader.GetBytesRead()) + "/" + std::to_string(reader.Length());
}

bool HasBytesLeft(const PacketReader& reader, size_t bytes) { return reader.Length() - reader.GetBytesRead() >= bytes; }

float Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

bool IsClientStateProperty(const SceneEvent& e) {
  return e.type == static_cast<uint8_t>(EventType::ClientStateSetProperty);
}

// The batch header (remaining, count); false when it is cut short, so a truncated packet never reads as
// an empty last batch that would complete the stage.
bool ReadBatchHeader(PacketReader& reader, const char* where, uint16_t& remaining, uint16_t& count) {
  // remaining includes the batch at hand, so the two are equal in the last one: 250 entries in
  // batches of 100 arrive as 250/100, 150/100 and 50/50.
  remaining = reader.ReadUShort();
  count = reader.ReadUShort();
  if (!reader.HasFailedReads()) return true;
  Debug::LogError(std::string(where) + ": HasFailedReads in the batch header at " + ReadPosition(reader));
  return false;
}

// Reads one object list batch into mapServerIds; false when the batch is incomplete.
// Entries past the last id of their range are read but not mapped: a 16-bit id would wrap into the
// other range. The moving list starts the table afresh with its first batch.
bool ReadObjectListBatch(PacketReader& reader, const char* where, bool moving, ClientState& cs, uint16_t& remaining,
                         uint16_t& count) {
  const int32_t firstId = moving ? 0 : SceneState::FirstStationaryId;
  const int32_t lastId = moving ? SceneState::maxMovingObjects - 1 : SceneState::LastStationaryId;
  if (!ReadBatchHeader(reader, where, remaining, count)) return false;
  // Checked before anything is stored: a batch that is cut short leaves the map and the batch
  // counters untouched.
  if (!HasBytesLeft(reader, size_t{count} * sizeof(int32_t))) {
    Debug::LogError(std::string(where) + ": " + std::to_string(count) + " objects do not fit in the packet at " +
                    ReadPosition(reader));
    return false;
  }
  if (SceneStateClient::logHandshake) {
    Debug::Log(std::string(where) + ": Reading " + std::to_string(count) + " out of " + std::to_string(remaining) +
               " objects");
  }
  if (!SceneState::mapServerIds) SceneState::mapServerIds.emplace();
  if (moving && cs.batchSentCount == 0) SceneState::mapServerIds->clear();
  int32_t unmapped = 0;
  // i runs on across batches, so after 100 entries the next one gets id 100 in the moving list or
  // 4095 + 100 = 4195 in the stationary one.
  for (int32_t i = cs.batchSentCount; i < cs.batchSentCount + count; ++i) {
    const int32_t hash = reader.ReadInt();
    const int32_t id = firstId + i;
    if (id > lastId) {
      ++unmapped;
      continue;
    }
    (*SceneState::mapServerIds)[hash] = static_cast<int16_t>(id);
  }
  if (unmapped > 0) {
    Debug::LogError(std::string(where) + ": " + std::to_string(unmapped) + " objects beyond id " +
                    std::to_string(lastId) + " not mapped");
  }
  // Unmapped entries count too, so the next batch continues at the right place in the server's
  // list.
  cs.batchSentCount += count;
  cs.batchSentRemaining = remaining;
  return true;
}

}  // namespace

// An instance allocates its own receive records and projecting camera, while the prediction states
// are created by whichever instance first finds them missing.
SceneStateClient::SceneStateClient(int frameRate, ClientState* state, GameObject* objClientCamera)
    : SceneState(false, frameRate),
      clientState(state),
      thrownObjError(maxMovingObjects, false),
      thrownObjStateError(maxMovingObjects, false) {
  initialResetSyncFrames = 3;
  ClientStats::firstSyncAcquired = false;
  ClientStats::clockSyncDelta = 0;

  if (objClientCamera != nullptr) cameraClient = objClientCamera->GetComponent<engine::Camera>();

  GameObject* projecting = GameObject::Create("ProjectingCamera");
  // Inactive before the camera is added, and with the camera disabled as well, so it does not
  // render by itself.
  projecting->SetActive(false);
  PlaceUnderSpawnRoot(projecting);
  engine::Camera* camera = projecting->AddComponent<engine::Camera>();
  camera->SetEnabled(false);
  objProjectingCamera = projecting;
  cameraProjecting = camera;

  lastReceiveds.assign(maxMovingObjects, LastReceived{});

  // Later instances find the vector filled and share it; the radius markers are created in the
  // same pass or not at all.
  if (visibleObjectsState.empty()) {
    visibleObjectsState.assign(maxMovingObjects, PredictPosRotScale{});
    if (drawObjectRadii) {
      GameObject* parent = GameObject::Create("ObjRadii");
      PlaceUnderSpawnRoot(parent);
      radiusGameObjectsParent = parent;
      radiusGameObjects.assign(maxMovingObjects, nullptr);
      for (int i = 0; i < maxMovingObjects; ++i) {
        GameObject* marker = GameObject::Create("ObjRadius" + std::to_string(i));
        marker->SetActive(false);
        marker->transform()->SetParent(parent->transform(), false);
        radiusGameObjects[static_cast<size_t>(i)] = marker;
      }
    }
  }
}

SceneStateClient::~SceneStateClient() {
  // Calls this class's version, since by the time the base destructor runs the derived part is
  // gone; destroyed_ keeps a second teardown from happening.
  if (!destroyed_) OnDestroy();
}

void SceneStateClient::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  lastReceiveds = {};
  // The shared objects go with the owner only; another client may still be using them.
  if (IsOwner()) {
    engine::Debug::Log("Destroying SceneStateClient statics");
    if (GameObject* parent = radiusGameObjectsParent.get()) engine::Object::Destroy(parent);
    radiusGameObjectsParent = nullptr;
    radiusGameObjects = {};
    visibleObjectsState = {};
  }
  clientState = nullptr;
  cameraClient = nullptr;
  if (GameObject* projecting = objProjectingCamera.get()) engine::Object::Destroy(projecting);
  objProjectingCamera = nullptr;
  cameraProjecting = nullptr;
  // Comes last, as for the owner it clears instance and the base tables.
  SceneState::OnDestroy();
}

void SceneStateClient::ResetStatics() {
  isReplay = false;
  logHandshake = true;
  logFirstFrame = true;
  visibleObjectsState = {};
  drawObjectRadii = false;
  radiusGameObjectsParent = nullptr;
  radiusGameObjects = {};
  lastDelta = 0;
}

// Returns false when the stage byte lies beyond Completed or the count of unexpected packets
// reaches its limit; otherwise true, or what ReceiveStatePacket returns. An empty packet and a
// caught exception both give true.
bool SceneStateClient::OnClientReceiveState(PacketReader& reader, bool is_first_instance) {
  try {
    if (!HasBytesLeft(reader, 1)) {
      Debug::LogWarning("OnClientReceiveState: empty packet ignored. client=" + std::to_string(clientState->clientID));
      return true;
    }
    const uint8_t s = reader.ReadByte();
    const auto received = static_cast<HandshakeStage>(s);
    // A value beyond Completed is taken over as the client's stage as it stands, with no payload
    // read.
    if (s > static_cast<uint8_t>(HandshakeStage::Completed)) {
      clientState->handshakeStage = received;
      if (logHandshake) Debug::Log(ReceivedStageLine(s, reader));
      return false;
    }
    const HandshakeStage current = clientState->handshakeStage;
    const std::string client = std::to_string(clientState->clientID);
    // Shown only while the count is still 0, so it must be called before the increment; a run of
    // unexpected packets then gives one pair of chat lines.
    const auto unexpectedChat = [&] {
      if (handshake_ooo_count != 0 || ClientCore::swarm) return;
      HUDUI::AddChatMessage("Handshake: Unexpectated stage " + HandshakeStageName(received) + " received");
      HUDUI::AddChatMessage("...was expecting " + HandshakeStageName(current));
    };
    if (current != HandshakeStage::Completed) {
      if (logHandshake) Debug::Log(ReceivedStageLine(s, reader));
      if (received == HandshakeStage::Completed) {
        Debug::LogWarning("Handshake: NOT finished - ignoring non-handshake packet. client=" + client + " stage=" +
                          HandshakeStageName(current) + " ooo_count=" + std::to_string(handshake_ooo_count));
        unexpectedChat();
        // The increment comes first: with a limit of 3, the first two such packets return true and
        // the third false.
        return ++handshake_ooo_count < MaxUnexpectedPackets;
      }
      if (received == current) {
        // A packet of the expected stage ends the run, so only unexpected packets in a row add up
        // during the handshake.
        handshake_ooo_count = 0;
        ReceiveHandshake(received, reader);
        timeLastServerStateReceived = Now();
        return true;
      }
      Debug::LogWarning("Handshake: OutOfOrder handshake packet client=" + client +
                        " received=" + HandshakeStageName(received) + " stage=" + HandshakeStageName(current) +
                        " ooo_count=" + std::to_string(handshake_ooo_count));
      if (handshake_ooo_count == 0 && !ClientCore::swarm)
        HUDUI::AddChatMessage("Handshake: OutOfOrder handshake packet.");
      ++handshake_ooo_count;
      ++ClientStats::handshakeOOO;
      // The packet is still handled, by the stage it names and not by the current one, and may
      // advance the handshake like an expected one.
      ReceiveHandshake(received, reader);
      timeLastServerStateReceived = Now();
      return handshake_ooo_count < MaxUnexpectedPackets;
    }
    if (received != HandshakeStage::Completed) {
      Debug::LogWarning("Handshake: IS finished - ignoring unexpectated handshake packet. client=" + client +
                        " received=" + HandshakeStageName(received) + " stage=" + HandshakeStageName(current) +
                        " ooo_count=" + std::to_string(handshake_ooo_count));
      unexpectedChat();
      return ++handshake_ooo_count < MaxUnexpectedPackets;
    }
    try {
      return ReceiveStatePacket(reader, is_first_instance);
    } catch (const std::exception&) {
      // The rest of the packet is abandoned, entries the server counts as received among it.
      clientState->compressionDeltaRefresh = true;
      // Passed on to the outer handler, which reports it and returns true.
      throw;
    }
  } catch (const std::exception& e) {
    ClientCore::ConsoleMessage(
        "ReceiveState ERROR: " + std::string(e.what()) + "c=" + std::to_string(clientState->clientID) +
        " read=" + std::to_string(reader.GetBytesRead()) + " hs=" + HandshakeStageName(clientState->handshakeStage));
    return true;
  }
}

// The stage moves on only when a handler reports its last batch as done; a batch header that is
// cut short leaves it where it was.
void SceneStateClient::ReceiveHandshake(HandshakeStage received_handshake_stage, PacketReader& reader) {
  switch (received_handshake_stage) {
    case HandshakeStage::MovingObjectList:
      if (ReceiveMovingObjectList(reader)) clientState->NextHandshakeStage();
      return;
    case HandshakeStage::StationaryObjectList:
      if (ReceiveStationaryObjectList(reader)) clientState->NextHandshakeStage();
      return;
    case HandshakeStage::PersistentEvents:
    case HandshakeStage::LastAnimations:
      if (ReceiveAndExecuteEventsBatch(reader)) clientState->NextHandshakeStage();
      return;
    case HandshakeStage::Nicknames:
      // Only at the stage's first batch, or the names of the earlier batches are lost. Swarm clones share
      // the table with the client the player sees.
      if (!ClientCore::swarm && clientState->batchSentCount == 0)
        VantrelSync::EventComponentSetProperty::mapNicknames.clear();
      if (ReceiveAndExecuteEventsBatch(reader)) clientState->NextHandshakeStage();
      return;
    case HandshakeStage::Avatar: {
      // This stage carries a single event without a batch header. Leaving early on a wrong type or
      // a failed read keeps the stage as it is.
      const uint8_t type = reader.ReadByte();
      if (type != static_cast<uint8_t>(EventType::Avatar)) {
        Debug::LogError("ERROR: HandshakeStage.Avatar " + std::to_string(type) +
                        " is not an avatar event. HasFailedReads=" + engine::FormatBool(reader.HasFailedReads()) +
                        " at " + ReadPosition(reader));
        return;
      }
      auto avatar = std::make_unique<VantrelSync::EventAvatar>();
      avatar->clientState = clientState;
      avatar->Receive(reader);
      if (reader.HasFailedReads()) {
        Debug::LogError("ERROR: HandshakeStage.Avatar HasFailedReads=True at " + ReadPosition(reader));
        return;
      }
      // Set up before the event runs, and only after the read was checked; the sign of the id is
      // dropped, so -7 and 7 both give 7.
      clientState->Reinitialise(std::abs(static_cast<int>(avatar->clientID)));
      if (inspectEvent) {
        inspectEvent(*avatar);
      } else {
        // An avatar whose object has not registered yet (its scene still loading) binds after the load.
        ExecuteOrKeep(std::move(avatar));
      }
      clientState->NextHandshakeStage();
      return;
    }
    default:
      ClientCore::ConsoleMessage("ERROR: received_handshake_stage=" +
                                 std::to_string(static_cast<int32_t>(received_handshake_stage)));
      return;
  }
}

bool SceneStateClient::ReceiveMovingObjectList(PacketReader& reader) {
  uint16_t remaining = 0;
  uint16_t count = 0;
  // Swarm clones share the owner's registry: they follow the batches without reading the hashes.
  if (!IsOwner()) return ReadBatchHeader(reader, "ReceiveMovingObjectList", remaining, count) && remaining == count;
  if (!ReadObjectListBatch(reader, "ReceiveMovingObjectList", true, *clientState, remaining, count)) return false;
  if (remaining != count) return false;
  Debug::Log("movingObjectsReceived=" + std::to_string(clientState->batchSentCount));
  // Set to the length of the server's list at once, so registering through the map does not raise
  // it. With 5000 entries received it stops at 4095.
  movingObjectsCount = std::min<int32_t>(clientState->batchSentCount, maxMovingObjects);
  return true;
}

bool SceneStateClient::ReceiveStationaryObjectList(PacketReader& reader) {
  uint16_t remaining = 0;
  uint16_t count = 0;
  if (!IsOwner()) return ReadBatchHeader(reader, "ReceiveStationaryObjectList", remaining, count) && remaining == count;
  if (!ReadObjectListBatch(reader, "ReceiveStationaryObjectList", false, *clientState, remaining, count)) return false;
  if (remaining != count) return false;
  Debug::Log("stationaryObjectsReceived=" + std::to_string(clientState->batchSentCount));
  // Registration fills the placeholders; there are never more slots than stationary ids.
  const auto slots = std::min<size_t>(stationaryObjects.size() + static_cast<size_t>(clientState->batchSentCount),
                                      static_cast<size_t>(StationarySlots));
  // Never shrinks the list, which may already hold registered objects. With 4090 entries present
  // and 10 received, the total of 4100 is held to 4096.
  stationaryObjects.resize(std::max(slots, stationaryObjects.size()));
  return true;
}

bool SceneStateClient::ReceiveAndExecuteEventsBatch(PacketReader& reader) {
  uint16_t remaining = 0;
  uint16_t count = 0;
  if (!ReadBatchHeader(reader, "ReceiveAndExecuteEventsBatch", remaining, count)) return false;
  // Taken before any event runs, so the log lines of a batch agree even if an event changes the
  // client state.
  const std::string stage = HandshakeStageName(clientState->handshakeStage);
  if (logHandshake) Debug::Log("Receiving " + std::to_string(count) + "/" + std::to_string(remaining) + " events:");
  for (int i = 0; i < count; ++i) {
    // There is no length to skip by, so after an event that cannot be read the start of the next
    // is unknown.
    if (!ReadAndExecuteEvent(reader.ReadByte(), reader)) {
      Debug::LogError("ReceiveAndExecuteEventsBatch hs=" + stage + " bailing at event " + std::to_string(i));
      break;
    }
  }
  // The batch counts in full even after bailing, so one bad event does not stop the stage from
  // finishing.
  clientState->batchSentCount += count;
  clientState->batchSentRemaining = remaining;
  if (logHandshake) {
    Debug::Log("ReceiveAndExecuteEventsBatch hs=" + stage + " remaining=" + std::to_string(remaining));
  }
  return remaining == count;
}

void SceneStateClient::ReceiveAndExecuteEventsList(PacketReader& reader) {
  for (int i = 0;; ++i) {
    const uint8_t type = reader.ReadByte();
    // This list has no count; only the end byte or an unreadable event stops it.
    if (type == EndOfEvents) return;
    if (!ReadAndExecuteEvent(type, reader)) {
      Debug::LogError("ReceiveAndExecuteEventsBatch hs=" + HandshakeStageName(clientState->handshakeStage) +
                      " bailing at event " + std::to_string(i));
      return;
    }
  }
}

bool SceneStateClient::ReadAndExecuteEvent(uint8_t event_type, PacketReader& reader) {
  std::unique_ptr<SceneEvent> e = SceneEvent::CreateEvent(event_type);
  // An unknown type gives no event object, so its bytes cannot be skipped and the caller stops.
  if (!e) return false;
  e->Receive(reader);
  // Checked before execution so that a half-read event never acts on the scene.
  if (reader.HasFailedReads()) {
    Debug::LogError("ReadAndExecuteEvent: HasFailedReads e=" + EventTypeName(event_type));
    return false;
  }
  // These two types are told which client received them, since several can live in one process.
  if (auto* property = dynamic_cast<VantrelSync::EventClientStateSetProperty*>(e.get())) {
    property->clientState = clientState;
  } else if (auto* avatar = dynamic_cast<VantrelSync::EventAvatar*>(e.get())) {
    avatar->clientState = clientState;
  }
  // When the hook is set it takes the place of execution, and the event is neither run nor kept.
  if (inspectEvent) {
    inspectEvent(*e);
    return true;
  }
  // Swarm clones share the owner's scene; only their own client state is theirs to change.
  if (!IsOwner() && !IsClientStateProperty(*e)) return true;
  ExecuteOrKeep(std::move(e));
  return true;
}

void SceneStateClient::ExecuteOrKeep(std::unique_ptr<SceneEvent> e) {
  try {
    // Three outcomes: true is done and the event is freed, false keeps it for a later try, an
    // exception is logged and drops it.
    if (!e->Execute()) {
      Debug::Log("Couldn't execute event " + EventTypeName(e->type) + " adding to later list.");
      eventsToTryLater.push_back(std::move(e));
    }
  } catch (const std::exception& ex) {
    Debug::LogError("ReceiveAndExecuteEvents: Exception " + std::string(ex.what()));
  }
}

void SceneStateClient::ExecuteAnyWaitingEvents() {
  // Taken out first: an event's execution may load a scene and come back here.
  std::vector<std::unique_ptr<SceneEvent>> waiting = std::move(eventsToTryLater);
  // From here on the member collects only events deferred while the old ones run.
  eventsToTryLater.clear();
  int executed = 0;
  // Runs from the newest to the oldest, so erasing entry i leaves the indexes still to come
  // unchanged: of A, B and C, removing C first leaves A and B at 0 and 1. The test happens before
  // the decrement, so the body never sees a wrapped unsigned index.
  for (size_t i = waiting.size(); i-- > 0;) {
    // Stays true when Execute throws, which is what drops the event below.
    bool done = true;
    try {
      done = waiting[i]->Execute();
    } catch (const std::exception& ex) {
      // Reported once and dropped, as when it happened the first time.
      Debug::LogError("ReceiveAndExecuteEvents: Exception " + std::string(ex.what()));
    }
    if (done) {
      ++executed;
      waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Events deferred while this ran wait behind the older ones.
  for (auto& e : eventsToTryLater) waiting.push_back(std::move(e));
  eventsToTryLater = std::move(waiting);
  if (executed > 0 || !eventsToTryLater.empty()) {
    ClientCore::ConsoleMessage("ExecuteAnyWaitingEvents() executed: " + std::to_string(executed) +
                               " still waiting:" + std::to_string(eventsToTryLater.size()));
  }
}

void SceneStateClient::ExecuteAnyWaitingEventsStatic() {
  // The cast gives null when there is no instance or it is not a client, and the call then does
  // nothing.
  if (auto* owner = dynamic_cast<SceneStateClient*>(SceneState::instance)) owner->ExecuteAnyWaitingEvents();
}
