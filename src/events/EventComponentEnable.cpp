/*
 * Applies an on/off state to a component through its reflected "enabled" property, and remembers
 * the first state received for each target. Execute resolves the object and component index,
 * stores that first event, then sets the property. ResetAllToInitialState runs the stored events
 * through the same Execute, so a reset follows the path of a live event.
 */
#include "events/EventComponentEnable.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "connection/ClientCore.h"
#include "platform/core/GameObject.h"
#include "platform/math/MathFormat.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/reflection/TypeOf.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"

namespace VantrelSync {

namespace {

// Any nonzero byte reads as true; true goes out as 255.
constexpr uint8_t TrueByte = 255;

}  // namespace

std::map<EventComponentEnable::Target, EventComponentEnable> EventComponentEnable::defaultValues;

int32_t EventComponentEnable::GetDataSize() const { return EventToComponent::GetDataSize() + 1; }

void EventComponentEnable::Receive(PacketReader& reader) {
  EventToComponent::Receive(reader);
  value = reader.ReadByte() != 0;
}

void EventComponentEnable::Send(PacketWriter& writer) const {
  EventToComponent::Send(writer);
  writer.WriteByte(value ? TrueByte : 0);
}

bool EventComponentEnable::Execute() {
  engine::GameObject* object = SceneState::GetGameObject(obj_id);
  if (!object) {
    engine::Debug::LogError("ComponentEnable: objID " + std::to_string(obj_id) + " not found!");
    return false;
  }
  // With three components, indexes 0 to 2 pass and 3 is turned down; false leaves room for the
  // component to be added later.
  if (component_idx >= object->componentCount()) return false;
  // Destroyed components leave the object's list, so every index below the count holds one.
  engine::Component* component = object->componentAt(component_idx);
  try {
    const engine::TypeInfo& componentType = component->GetType();
    const engine::PropertyInfo* enabled = componentType.GetProperty("enabled");
    if (!enabled) throw std::invalid_argument(componentType.name() + " has no property enabled");
    // Only the first event for a target is kept: after false, then true, a reset applies false.
    // The record is built as this class and copies no more than these fields, so a derived event
    // leaves only its enable part.
    if (!defaultValues.contains({obj_id, component_idx})) {
      EventComponentEnable record;
      record.obj_id = obj_id;
      record.component_idx = component_idx;
      record.value = value;
      defaultValues.emplace(Target{obj_id, component_idx}, record);
    }
    if (logProperties)
      ClientCore::ConsoleMessage(component->name() + "<" + componentType.name() +
                                 ">.enabled=" + engine::FormatBool(value));
    enabled->SetValue(component, engine::ToValue(value));
  } catch (const std::exception& e) {
    // A missing property or a failed set is reported here and the event still counts as done, so
    // it is not retried.
    ClientCore::ConsoleMessage(std::string("EnableComponent: Exception setting value: ") + e.what());
  }
  return true;
}

void EventComponentEnable::ResetAllToInitialState() {
  // Each target is already in the map, so Execute adds no records during the loop. A target that
  // is gone just returns false and the loop goes on.
  for (auto& [target, record] : defaultValues) record.Execute();
}

void EventComponentEnable::ResetStatics() { defaultValues.clear(); }

}  // namespace VantrelSync
