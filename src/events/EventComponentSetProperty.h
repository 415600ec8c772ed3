#pragma once
// Sets a public property of one component of a synchronised object from value text.

#include <cstdint>
#include <map>
#include <string>

#include "events/EventTargets.h"

namespace VantrelSync {

class EventComponentSetProperty : public EventToComponent {
 public:
  static constexpr int32_t PoolCapacity = 2048;

  // Object id -> the nickname its name tag shows, for the people list; the handshake's nickname stage
  // starts it afresh.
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

  static void ResetStatics();

 protected:
  explicit EventComponentSetProperty(EventType eventType) : EventToComponent(eventType) {}
};

}  // namespace VantrelSync
