/*
 * Sets a property of an object that a component's property refers to, so a change can reach one
 * level deeper than the plain set-property event. It reuses the base event's target, first hash
 * and value text, and adds a second hash for the inner property. GetPropertyProperty resolves both
 * hashes and Execute reads the outer property, then writes the inner one. No first value is
 * recorded here, so the base class's reset does not cover these changes.
 */
#include "events/EventComponentSetPropertyProperty.h"

#include <exception>
#include <string>

#include "connection/ClientCore.h"
#include "events/EventValueText.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/reflection/Value.h"
#include "platform/services/Debug.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"

namespace VantrelSync {

int32_t EventComponentSetPropertyProperty::GetDataSize() const { return EventComponentSetProperty::GetDataSize() + 4; }

// The base fields come first and the second hash closes the message, the same order as in Send.
void EventComponentSetPropertyProperty::Receive(PacketReader& reader) {
  EventComponentSetProperty::Receive(reader);
  property2_hash = reader.ReadInt();
}

void EventComponentSetPropertyProperty::Send(PacketWriter& writer) const {
  EventComponentSetProperty::Send(writer);
  writer.WriteInt(property2_hash);
}

const engine::PropertyInfo* EventComponentSetPropertyProperty::GetPropertyProperty(
    engine::Component*& component, const engine::PropertyInfo*& second) const {
  // Both outputs stay null unless both hashes resolve; a non-null result means that component and
  // second are set too.
  component = nullptr;
  second = nullptr;
  engine::GameObject* object = SceneState::GetGameObject(obj_id);
  if (!object) {
    engine::Debug::LogError("SetPropertyProperty: objID " + std::to_string(obj_id) + " not found!");
    return nullptr;
  }
  if (component_idx >= object->componentCount()) {
    ClientCore::ConsoleMessage("GetPropertyProperty: Component # " + std::to_string(component_idx) + " not found on " +
                               object->name());
    return nullptr;
  }
  engine::Component* target = object->componentAt(component_idx);
  const std::string where = " not found on " + object->name() + "<" + target->GetType().name() + ">";
  for (const engine::PropertyInfo* first : target->GetType().properties()) {
    // The search goes on after a match whose type lacks the inner property, since two names can
    // share a hash and a later one may fit.
    if (NameHash(first->name()) != property_hash) continue;
    if (const engine::PropertyInfo* inner = FindPropertyByHash(first->propertyType(), property2_hash)) {
      component = target;
      second = inner;
      return first;
    }
    ClientCore::ConsoleMessage("GetPropertyProperty: Error property2_hash " + std::to_string(property2_hash) + where +
                               "." + first->name());
  }
  // Also reached when the first hash matched but no inner property did, so that case prints both
  // this line and the one in the loop.
  ClientCore::ConsoleMessage("GetPropertyProperty: Error property_hash " + std::to_string(property_hash) + where);
  return nullptr;
}

bool EventComponentSetPropertyProperty::Execute() {
  engine::Component* component = nullptr;
  const engine::PropertyInfo* second = nullptr;
  const engine::PropertyInfo* first = GetPropertyProperty(component, second);
  // Unlike the base event, a target that cannot be found ends the event: true means no retry.
  if (!first) return true;
  // Built outside the try block so that the catch below can name the member as well.
  const std::string member =
      component->name() + "<" + component->GetType().name() + ">." + first->name() + "." + second->name();
  if (logProperties) ClientCore::ConsoleMessage(member + "=" + value);
  try {
    // Only objects have reflected properties, so the first property's value is a reference: the change
    // reaches the object the component holds.
    const engine::Value held = first->GetValue(component);
    const auto* reference = held.get<engine::Reflected*>();
    // The text is converted for the inner property's type. The outer property is only read, so its
    // own setter does not run.
    second->SetValue(reference ? *reference : nullptr, StringToObject(value, second->propertyType()));
  } catch (const std::exception& e) {
    ClientCore::ConsoleMessage("SetPropertyProperty: Exception setting value on property " + member + ": " + e.what());
  }
  return true;
}

}  // namespace VantrelSync
