/*
 * Switches the material on the mesh renderer of a synchronised object. A one-byte material id
 * follows the base record, and Execute looks up the object, its renderer and the material before
 * it changes anything.
 */
#include "events/EventMaterial.h"

#include <string>

#include "events/MaterialReferenceManager.h"
#include "platform/components/MeshRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"

namespace VantrelSync {

int32_t EventMaterial::GetDataSize() const { return EventToGameObject::GetDataSize() + 1; }

void EventMaterial::Receive(PacketReader& reader) {
  EventToGameObject::Receive(reader);
  material_id = reader.ReadByte();
}

void EventMaterial::Send(PacketWriter& writer) const {
  EventToGameObject::Send(writer);
  writer.WriteByte(material_id);
}

bool EventMaterial::Execute() {
  engine::GameObject* object = SceneState::GetGameObject(obj_id);
  // False asks for a retry, as the object may not exist yet.
  if (!object) return false;
  auto* renderer = object->GetComponent<engine::MeshRenderer>();
  engine::Material* material = MaterialReferenceManager::GetMaterial(material_id);
  const std::string what = "Setting Material " + std::to_string(material_id) + " on " + object->name();
  if (renderer && material) {
    renderer->SetMaterial(material);
    if (logSounds) ConsoleMessage(what);
  } else {
    // Unlike a missing object, a missing renderer or material is final: it is logged and the event
    // is consumed.
    engine::Debug::LogError("Failed " + what);
  }
  return true;
}

}  // namespace VantrelSync
