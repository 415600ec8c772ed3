/*
 * Creates a single named object from a template under the shared spawn root. The template fields
 * travel in the common base record and the name follows them. Execute lets the base class make the
 * clone and then sets it up under that name.
 */
#include "events/EventInstantiatePrefab.h"

#include <exception>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/services/Debug.h"
#include "replication/SpawnRoot.h"

namespace VantrelSync {

int32_t EventInstantiatePrefab::GetDataSize() const {
  // Has to count the bytes SendString writes, so that size and record agree.
  return InstantiatePrefabCommon::GetDataSize() + StringByteCount(name);
}

void EventInstantiatePrefab::Receive(PacketReader& reader) {
  InstantiatePrefabCommon::Receive(reader);
  name = ReceiveString(reader);
}

void EventInstantiatePrefab::Send(PacketWriter& writer) const {
  InstantiatePrefabCommon::Send(writer);
  SendString(writer, name);
}

bool EventInstantiatePrefab::Execute() {
  try {
    if (engine::GameObject* clone = InstantiateGameObject(SpawnRoot::root.get()))
      SetupGameObject(clone, name);
    else
      engine::Debug::Log("Instantiating " + prefab + " with name " + name + " FAILED!");
  } catch (const std::exception& e) {
    engine::Debug::Log("EventInstantiatePrefab " + prefab + " with name " + name + " exception: " + e.what());
  }
  return true;
}

}  // namespace VantrelSync
