/*
 * Sets a component property from value text and keeps what is needed to undo it. On the sending
 * side BindProperty turns a property name and value into a hash and text; on the receiving side
 * Execute finds the property by that hash, records its old value once, and converts and sets the
 * new one. Text changes also update the nickname map and the surrounding layout.
 * ResetAllToInitialState feeds the recorded values back through Execute, while ResetStatics drops
 * them without applying anything.
 */
#include "events/EventComponentSetProperty.h"

#include <exception>

#include "connection/ClientCore.h"
#include "events/EventValueText.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/services/Debug.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/UITextLabel.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"

namespace VantrelSync {

namespace {

// A name tag's text shows this while its player is gone.
constexpr std::string_view DisconnectedNickname = "Disconnected";

// Absent means either no value at all or an object reference that is null. A value of another kind
// yields no reference pointer and so counts as present.
bool IsAbsent(const engine::Value& value) {
  const auto* reference = value.get<engine::Reflected*>();
  return value.isNone() || (reference && !*reference);
}

// Value text of a property's current value. A null reference records as the empty text, which sets it
// back to null on a reset; without it the first event for a null property could never apply.
std::string InitialValueText(const engine::Value& current) {
  return IsAbsent(current) ? std::string() : ObjectToString(current);
}

std::string MemberName(const engine::Component& component, const std::string& member) {
  return component.name() + "<" + component.GetType().name() + ">." + member;
}

}  // namespace

std::map<EventComponentSetProperty::Target, EventComponentSetProperty> EventComponentSetProperty::defaultValues;

int32_t EventComponentSetProperty::GetDataSize() const {
  // Four bytes for the hash plus the encoded text, so the size changes with value.
  return EventToComponent::GetDataSize() + 4 + StringByteCount(value);
}

void EventComponentSetProperty::Receive(PacketReader& reader) {
  EventToComponent::Receive(reader);
  property_hash = reader.ReadInt();
  value = ReceiveString(reader);
}

void EventComponentSetProperty::Send(PacketWriter& writer) const {
  EventToComponent::Send(writer);
  writer.WriteInt(property_hash);
  SendString(writer, value);
}

const engine::PropertyInfo* EventComponentSetProperty::GetProperty(engine::Component*& component) const {
  // Cleared first and filled in only on success, so a caller never sees a component without its
  // property.
  component = nullptr;
  engine::GameObject* object = SceneState::GetGameObject(obj_id);
  if (!object) return nullptr;
  if (component_idx >= object->componentCount()) {
    ClientCore::ConsoleMessage("SetProperty: Component # " + std::to_string(component_idx) + " not found on " +
                               object->name());
    return nullptr;
  }
  engine::Component* target = object->componentAt(component_idx);
  const engine::PropertyInfo* property = FindPropertyByHash(target->GetType(), property_hash);
  if (!property) {
    ClientCore::ConsoleMessage("SetProperty: Property " + std::to_string(property_hash) + " not found on " +
                               object->name() + "<" + target->GetType().name() + ">");
    return nullptr;
  }
  component = target;
  return property;
}

bool EventComponentSetProperty::Execute() {
  engine::Component* component = nullptr;
  const engine::PropertyInfo* property = GetProperty(component);
  if (!property) return false;
  try {
    const Target target{obj_id, component_idx, property_hash};
    // The old value must be read before SetValue below overwrites it. If a property holds A and
    // events set B and then C, the record keeps A. When the old value cannot be turned into text,
    // the exception skips the set as well, and no record is stored.
    if (!defaultValues.contains(target)) {
      EventComponentSetProperty record;
      record.obj_id = obj_id;
      record.component_idx = component_idx;
      record.property_hash = property_hash;
      record.value = InitialValueText(property->GetValue(component));
      defaultValues.emplace(target, std::move(record));
    }
    if (logProperties) ClientCore::ConsoleMessage(MemberName(*component, property->name()) + "=" + value);
    property->SetValue(component, StringToObject(value, property->propertyType()));
    // Reached only when SetValue did not throw, so the nickname map and layout follow text that
    // was really applied.
    if (property->name() == "text") {
      engine::GameObject* object = component->gameObject();
      if (object->name() == "NameTag") {
        // The map lists only players who are present: setting "Blue" on object 7 stores 7 ->
        // "Blue", and setting "Disconnected" or an empty text removes entry 7.
        if (value.empty() || value == DisconnectedNickname)
          mapNicknames.erase(obj_id);
        else
          mapNicknames[obj_id] = value;
      }
      // The new text can change the label's size, so the rows are laid out from the parent. The
      // type name must match exactly; a type derived from the label does not count.
      if (component->GetType().name() == engine::UITextLabel::TypeName)
        RefreshLayoutGroupsImmediateAndRecursive(object->parentObject());
    }
  } catch (const std::exception& e) {
    ClientCore::ConsoleMessage("SetProperty: Exception setting value on property " + property->name() + ": " +
                               e.what());
  }
  return true;
}

bool EventComponentSetProperty::BindProperty(std::string_view propertyName, const engine::Value& newValue) {
  engine::GameObject* object = SceneState::GetGameObject(obj_id);
  if (!object) {
    engine::Debug::LogError("SetProperty: objID " + std::to_string(obj_id) + " not found!");
    return false;
  }
  if (component_idx >= object->componentCount()) {
    engine::Debug::LogError("SetProperty: Component # " + std::to_string(component_idx) + " not found on " +
                            object->name());
    return false;
  }
  engine::Component* component = object->componentAt(component_idx);
  const engine::TypeInfo& componentType = component->GetType();
  const engine::PropertyInfo* property = componentType.GetProperty(propertyName);
  if (!property) {
    engine::Debug::LogError("SetProperty: Property " + std::string(propertyName) + " not found on " + object->name() +
                            "<" + componentType.name() + ">");
    return false;
  }
  // The text is parsed back before it is accepted, so a value the receiver could not convert to
  // the property's type is caught here. Nothing in the event has been changed up to this point, so
  // a failed bind leaves it as it was.
  std::string text;
  if (!newValue.isNone()) {
    text = ObjectToString(newValue);
    if (StringToObject(text, property->propertyType()).isNone()) {
      engine::Debug::Log("failed to parse " + text + " as " + property->propertyType().name());
      return false;
    }
  }
  property_hash = NameHash(propertyName);
  // Without a value only the hash is bound; value and hasValueChanged keep what they held.
  if (newValue.isNone()) return true;
  value = text;
  // Compares the values themselves, not their texts. An unchanged value still returns true, so the
  // caller has to look at hasValueChanged to tell the two cases apart.
  hasValueChanged = !(property->GetValue(component) == newValue);
  if (!hasValueChanged && logProperties)
    engine::Debug::Log("SetProperty: Property " + std::string(propertyName) + " on " + object->name() + "<" +
                       componentType.name() + "> is unchanged: " + text);
  return true;
}

void EventComponentSetProperty::RefreshLayoutGroupsImmediateAndRecursive(engine::GameObject* object) {
  if (!object) return;  // a label at the top has no rows around it to lay out
  auto* ownGroup = object->GetComponent<engine::LayoutGroup>();
  // Without a group of its own the object is left alone, even if objects below it have groups.
  if (!ownGroup) return;
  for (engine::LayoutGroup* group : object->GetComponentsInChildren<engine::LayoutGroup>(true))
    if (engine::RectTransform* rect = group->rectTransform())
      engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
  // The first pass handled this group before its children, so its size may rest on their old
  // sizes; this second rebuild uses the new ones.
  if (engine::RectTransform* rect = ownGroup->rectTransform())
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
}

void EventComponentSetProperty::ResetAllToInitialState() {
  // The records stay in the map, so a later reset restores the same first values.
  for (auto& [target, record] : defaultValues) record.Execute();
  // Must come after the loop, because replaying a name tag's record can write its nickname back
  // into the map.
  mapNicknames.clear();
}

void EventComponentSetProperty::ResetStatics() {
  defaultValues.clear();
  mapNicknames.clear();
}

}  // namespace VantrelSync
