/*
 * Applies a named value to the client state, with the property named by hash and the value sent as
 * text. Execute looks the hash up in ClientStateType, converts the text to the property's type and
 * sets it through a view of clientState. That pointer must be filled in before Execute runs.
 */
#include "events/EventClientStateSetProperty.h"

#include <exception>

#include "connection/ClientCore.h"
#include "events/EventTargets.h"
#include "events/EventValueText.h"
#include "platform/reflection/TypeInfo.h"
#include "replication/ClientStateType.h"
#include "replication/SceneState.h"

namespace VantrelSync {

int32_t EventClientStateSetProperty::GetDataSize() const {
  return SceneEvent::GetDataSize() + 4 + StringByteCount(value);
}

void EventClientStateSetProperty::Receive(PacketReader& reader) {
  property_hash = reader.ReadInt();
  value = ReceiveString(reader);
}

void EventClientStateSetProperty::Send(PacketWriter& writer) const {
  SceneEvent::Send(writer);
  writer.WriteInt(property_hash);
  SendString(writer, value);
}

const engine::PropertyInfo* EventClientStateSetProperty::GetProperty() const {
  return FindPropertyByHash(ClientStateType::StaticType(), property_hash);
}

bool EventClientStateSetProperty::Execute() {
  if (!clientState) {
    ConsoleMessage("ERROR: EventClientStateSetProperty.clientState not set");
    return true;
  }
  const engine::PropertyInfo* property = GetProperty();
  if (!property) {
    ConsoleMessage("SetProperty: Property " + std::to_string(property_hash) + " not found on ClientState");
    // An unknown hash counts as done, because another try would search the same type again.
    return true;
  }
  if (logProperties) ConsoleMessage("ClientState." + property->name() + "=" + value);
  try {
    // The property belongs to ClientStateType, so the setter gets this short-lived wrapper and not
    // the ClientState itself.
    ClientStateType view(*clientState);
    property->SetValue(&view, StringToObject(value, property->propertyType()));
  } catch (const std::exception& e) {
    ConsoleMessage("SetProperty: Exception setting value on property " + property->name() + ": " + e.what());
  }
  return true;
}

void EventClientStateSetProperty::ConsoleMessage(std::string_view message) const {
  // Outside a client the message is dropped.
  if (SceneState::isClient()) ClientCore::ConsoleMessage("RPC: " + std::string(message));
}

}  // namespace VantrelSync
