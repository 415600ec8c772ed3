#pragma once
// Addressing bases of events: EventToGameObject names a synchronised scene object by its registry id,
// EventToComponent one component of it by position in the object's component list.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "events/SceneEvent.h"

namespace engine {
class GameObject;
class MethodInfo;
class PropertyInfo;
class TypeInfo;
}  // namespace engine

namespace VantrelSync {

class EventToGameObject : public SceneEvent {
 public:
  // Registry id of the target object; an id that resolves to nothing means the object is missing.
  int16_t obj_id = 0;

  using SceneEvent::SceneEvent;

  int32_t GetDataSize() const override { return 3; }
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;

  // "[" + obj_id + "]: " + message + " (" + GetDataSize() + " bytes)", on the client only.
  void ConsoleMessage(std::string_view message) const override;
};

class EventToComponent : public EventToGameObject {
 public:
  // Position in the client's copy of the object's component list.
  uint8_t component_idx = 0;
  // Added to component_idx when sending, modulo 256 (see BindComponent).
  int32_t client_idx_offset = 0;

  using EventToGameObject::EventToGameObject;

  int32_t GetDataSize() const override { return 4; }
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;

  // Addresses the component of `typeName` on `object`. Rigid bodies and hinge joints do not count on the
  // wire (the client's copies never carry them), so each one up to and including the target lowers
  // client_idx_offset by one. Logs an error and returns false when the object has no such component.
  bool BindComponent(engine::GameObject* object, std::string_view typeName);
};

// Members are named on the wire by the NameHash of their names. The first public member (inherited and
// static ones included, in reflection order) with that hash is taken; a method must also take
// `argumentCount` parameters. Null when there is none.
const engine::PropertyInfo* FindPropertyByHash(const engine::TypeInfo& type, int32_t hash);
const engine::MethodInfo* FindMethodByHash(const engine::TypeInfo& type, int32_t hash, size_t argumentCount);

// The two wire forms shared by the addressing bases and the concrete events.
// Object id: low byte, then high byte, combined as high * 256 + low into a signed 16-bit id.
int16_t ReceiveObjectId(PacketReader& reader);
void SendObjectId(PacketWriter& writer, int16_t objId);

}  // namespace VantrelSync
