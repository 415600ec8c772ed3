#include "replication/SceneStateClient.h"

#include <string>

#include "diagnostics/ClientStats.h"
#include "platform/core/Transform.h"
#include "platform/services/Debug.h"
#include "replication/ClientState.h"
#include "replication/SpawnRoot.h"

namespace {

using engine::GameObject;

// Under the spawn root when there is one, so the decoder's objects go with the created objects.
void PlaceUnderSpawnRoot(GameObject* obj) {
  if (GameObject* root = SpawnRoot::root.get()) obj->transform()->SetParent(root->transform(), false);
}

}  // namespace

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
  projecting->SetActive(false);
  PlaceUnderSpawnRoot(projecting);
  engine::Camera* camera = projecting->AddComponent<engine::Camera>();
  camera->SetEnabled(false);
  objProjectingCamera = projecting;
  cameraProjecting = camera;

  lastReceiveds.assign(maxMovingObjects, LastReceived{});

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
  if (!destroyed_) OnDestroy();
}

void SceneStateClient::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  lastReceiveds = {};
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
