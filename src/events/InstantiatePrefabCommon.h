#pragma once
// What the two template events share: the name of the object template to clone, and how a clone becomes
// a created object whose path (and so its registry id) is the one the server gave it.
//
// Created objects go under SpawnRoot::root and are listed in SpawnRoot::allCreatedObjects; the registry
// destroys them with SpawnRoot::DestroyAll when it goes.

#include <cstdint>
#include <string>

#include "events/SceneEvent.h"

namespace engine {
class GameObject;
}

namespace VantrelSync {

class InstantiatePrefabCommon : public SceneEvent {
 public:
  // Name of the object template.
  std::string prefab;
  // Not on the wire: created objects are activated only in a server process, and only when this is set.
  bool create_activated = true;

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;

  // The template list's entry for `prefab`, else the template resource at the path `prefab` (a resource
  // path never leaves the resources root); null when neither exists.
  engine::GameObject* LocateGameObject() const;
  // A clone of the template under `parent`, without the physics the client never simulates, carrying at
  // least a VantrelSyncTransform. Throws std::runtime_error when there is no template.
  engine::GameObject* InstantiateGameObject(engine::GameObject* parent) const;
  // Lists, names and registers a created object.
  //
  // Registration rule: every VantrelSyncReceiver of the object and its descendants, inactive ones
  // included, gets objId -1 and registers here, once the object has its final name. So a pool member
  // cloned from the first member does not keep the first's id, and an object from an inactive template
  // is registered although it is inactive: the state packet only shows objects that have an id, so one
  // waiting for its activation to register would never be shown. The engine's creation-time
  // registration that runs at the first activation then finds the id set and does nothing, so each
  // receiver registers exactly once. A path that still contains "(Clone)" is reported and its receivers
  // stay unregistered.
  void SetupGameObject(engine::GameObject* object, const std::string& name) const;

 protected:
  using SceneEvent::SceneEvent;
};

}  // namespace VantrelSync
