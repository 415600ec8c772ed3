/*
 * Reads and writes the address part of an event (a 16-bit object id and, for component events, one
 * index byte) and looks up the component, property or method that a name stands for. Send writes
 * the type byte first but Receive starts at the object id, so the type byte must already have been
 * consumed. BindComponent fills the two index fields that EventToComponent::Send later adds
 * together.
 */
#include "events/EventTargets.h"

#include <string>

#include "connection/ClientCore.h"
#include "platform/components/Joint.h"
#include "platform/components/Rigidbody.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/services/Debug.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"

namespace VantrelSync {

int16_t ReceiveObjectId(PacketReader& reader) {
  // Two statements fix the order of the reads; inside one expression the compiler could evaluate
  // them either way round. Bytes 0x34, 0x12 give 4660, and 0xFF, 0xFF give 65535, which the casts
  // turn into -1.
  const uint8_t low = reader.ReadByte();
  const uint8_t high = reader.ReadByte();
  return static_cast<int16_t>(static_cast<uint16_t>(high * 256 + low));
}

void SendObjectId(PacketWriter& writer, int16_t objId) { writer.WriteShort(objId); }

void EventToGameObject::Receive(PacketReader& reader) { obj_id = ReceiveObjectId(reader); }

void EventToGameObject::Send(PacketWriter& writer) const {
  writer.WriteByte(type);
  SendObjectId(writer, obj_id);
}

void EventToGameObject::ConsoleMessage(std::string_view message) const {
  if (!SceneState::isClient()) return;
  ClientCore::ConsoleMessage("[" + std::to_string(obj_id) + "]: " + std::string(message) + " (" +
                             std::to_string(GetDataSize()) + " bytes)");
}

void EventToComponent::Receive(PacketReader& reader) {
  EventToGameObject::Receive(reader);
  component_idx = reader.ReadByte();
}

void EventToComponent::Send(PacketWriter& writer) const {
  EventToGameObject::Send(writer);
  // Modulo 256: an offset below the index wraps, as the byte arithmetic of the peer does.
  const int64_t index = int64_t{component_idx} + client_idx_offset;
  writer.WriteByte(static_cast<uint8_t>(static_cast<uint64_t>(index) & 0xFFu));
}

bool EventToComponent::BindComponent(engine::GameObject* object, std::string_view typeName) {
  const engine::Component* target = object ? object->GetComponent(typeName) : nullptr;
  // Starts from zero on each call, so binding the same event again does not add up old offsets.
  client_idx_offset = 0;
  if (target) {
    for (size_t i = 0; i < object->componentCount(); ++i) {
      const engine::Component* entry = object->componentAt(i);
      // Counted before the target test, so a target that is itself a rigid body is included. With
      // a transform, a rigid body and the target at position 2, the offset is -1 and Send writes
      // 1.
      if (dynamic_cast<const engine::Rigidbody*>(entry) || dynamic_cast<const engine::HingeJoint*>(entry))
        --client_idx_offset;
      if (entry == target) {
        component_idx = static_cast<uint8_t>(i);
        return true;
      }
    }
  }
  const std::string objectName = object ? object->name() : "null";
  const size_t searched = object ? object->componentCount() : 0;
  engine::Debug::LogError("BindComponent: Component " + std::string(typeName) + " not found on " + objectName +
                          " searched: " + std::to_string(searched));
  return false;
}

const engine::PropertyInfo* FindPropertyByHash(const engine::TypeInfo& type, int32_t hash) {
  for (const engine::PropertyInfo* property : type.properties())
    if (NameHash(property->name()) == hash) return property;
  return nullptr;
}

const engine::MethodInfo* FindMethodByHash(const engine::TypeInfo& type, int32_t hash, size_t argumentCount) {
  for (const engine::MethodInfo* method : type.methods())
    if (NameHash(method->name()) == hash && method->parameterCount() == argumentCount) return method;
  return nullptr;
}

}  // namespace VantrelSync
