#include "events/InstantiatePrefabCommon.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "events/GameObjectReferenceManager.h"
#include "events/VantrelSyncAnimator.h"
#include "events/VantrelSyncReceiver.h"
#include "events/VantrelSyncTransform.h"
#include "platform/components/Animator.h"
#include "platform/components/CharacterController.h"
#include "platform/components/Joint.h"
#include "platform/components/Rigidbody.h"
#include "platform/content/Resources.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"
#include "replication/SpawnRoot.h"

namespace VantrelSync {

namespace {

// At once, not at the end of the frame: a pool clones its first member right after, and events later in
// the same packet address components by position, so a component waiting to go would be copied and
// counted.
template <class T>
void DestroyOwn(engine::GameObject& object) {
  for (T* component : object.GetComponents<T>()) engine::Object::DestroyImmediate(component);
}

}  // namespace

int32_t InstantiatePrefabCommon::GetDataSize() const { return SceneEvent::GetDataSize() + StringByteCount(prefab); }

void InstantiatePrefabCommon::Receive(PacketReader& reader) { prefab = ReceiveString(reader); }

void InstantiatePrefabCommon::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  SendString(writer, prefab);
}

engine::GameObject* InstantiatePrefabCommon::LocateGameObject() const {
  const int16_t id = GameObjectReferenceManager::GetGameObjectId(prefab);
  if (id != GameObjectReferenceManager::NotFound) return GameObjectReferenceManager::GetGameObject(id);
  // Resources refuses paths that are absolute or contain "..", so a name from the server stays inside.
  return engine::Resources::LoadTemplate(prefab);
}

engine::GameObject* InstantiatePrefabCommon::InstantiateGameObject(engine::GameObject* parent) const {
  const engine::GameObject* original = LocateGameObject();
  if (!original) throw std::runtime_error("no template named " + prefab);
  engine::GameObject* clone = engine::Instantiate(original, parent ? parent->transform() : nullptr);
  if (!clone) return nullptr;

  if (SceneState::isClient()) {
    DestroyOwn<engine::CharacterController>(*clone);
    DestroyOwn<engine::Rigidbody>(*clone);
    DestroyOwn<engine::HingeJoint>(*clone);
  }

  if (!clone->GetComponent<VantrelSyncTransform>()) {
    const bool animated = clone->GetComponent<engine::Animator>() != nullptr;
    if (animated)
      clone->AddComponent<VantrelSyncAnimator>();
    else
      clone->AddComponent<VantrelSyncTransform>();
    if (SceneState::logAssetWarnings)
      engine::Debug::Log(std::string("Adding ") + (animated ? "VantrelSyncAnimator" : "VantrelSyncTransform") +
                         " to prefab " + prefab + " as " + clone->name());
  }
  return clone;
}

void InstantiatePrefabCommon::SetupGameObject(engine::GameObject* object, const std::string& name) const {
  SpawnRoot::allCreatedObjects.emplace_back(object);
  object->SetName(name);
  const std::string path = SceneState::GetFullNamePath(object);
  if (path.find("(Clone)") != std::string::npos)
    engine::Debug::LogError("IEventInstantiateBase: Path cannot contain the string '(Clone)' path=" + path);

  // The registration rule in the header: inactive receivers included.
  for (VantrelSyncReceiver* receiver : object->GetComponentsInChildren<VantrelSyncReceiver>(true)) {
    receiver->objId = -1;
    receiver->Awake();
  }

  // On the client the state packet shows the object once the server sends it.
  object->SetActive(SceneState::isServer && create_activated);
}

}  // namespace VantrelSync
