#pragma once
// Sets a public property of one component of a synchronised object from value text. The value a
// property had before its first event is kept, so a round restart can put every touched property back;
// "text" set on an object named NameTag also keeps the people list's nickname map, and "text" set on an
// interface label lays out again the rows around it.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "events/EventTargets.h"
#include "platform/reflection/Value.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace VantrelSync {

class EventComponentSetProperty : public EventToComponent {
 public:
  static constexpr int32_t PoolCapacity = 2048;

  // (object id, component index, property hash) -> a set-property event holding the value text the
  // property had just before the first event for that target. Ordered by target so a reset replays the
  // records in the same order on every run. Defined in the source file, where the class is complete.
  using Target = std::tuple<int16_t, uint8_t, int32_t>;
  static std::map<Target, EventComponentSetProperty> defaultValues;

  // Object id -> the nickname its name tag shows, for the people list; the handshake's nickname stage
  // and a round restart start it afresh.
  static inline std::map<int16_t, std::string> mapNicknames;

  // NameHash of the property's name.
  int32_t property_hash = 0;
  // The new value as value text.
  std::string value;
  // Not on the wire: set when a property is bound by name, true when the bound value differs from the
  // component's current one.
  bool hasValueChanged = false;

  EventComponentSetProperty() : EventComponentSetProperty(EventType::ComponentSetProperty) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // false while the object, the component or the property is not there yet.
  bool Execute() override;

  // The first public property of the target component whose name hash is property_hash, and that
  // component; null otherwise (with a console line when the object was found).
  const engine::PropertyInfo* GetProperty(engine::Component*& component) const;

  // Prepares this event from a plain property name and, unless `newValue` is empty, the value to send
  // (whose text must parse back for the property's type). Logs and returns false when the target
  // object, component or property is missing or the value does not convert. Like ObjectToString,
  // throws for a null object as the value.
  bool BindProperty(std::string_view propertyName, const engine::Value& newValue = {});

  // When the object has a layout group: rebuilds the layout of every layout group's rectangle in the object
  // and below it (hidden ones too, parents first), then the object's own group once more, so it fits what
  // its children have become.
  static void RefreshLayoutGroupsImmediateAndRecursive(engine::GameObject* object);

  // Replays every recorded first value, then forgets the nicknames.
  static void ResetAllToInitialState();

  static void ResetStatics();

 protected:
  explicit EventComponentSetProperty(EventType eventType) : EventToComponent(eventType) {}
};

}  // namespace VantrelSync
