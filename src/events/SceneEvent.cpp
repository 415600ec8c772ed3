/*
 * Builds events from their type byte through a table of factories, which must be filled before the
 * first CreateEvent. Bad codes are logged and give null or no registration.
 */
#include "events/SceneEvent.h"

#include <string>

#include "connection/ClientCore.h"
#include "platform/services/Debug.h"
#include "replication/SceneState.h"

namespace VantrelSync {

void SceneEvent::ConsoleMessage(std::string_view message) const {
  if (SceneState::isClient()) ClientCore::ConsoleMessage(message);
}

std::unique_ptr<SceneEvent> SceneEvent::CreateEvent(uint8_t eventType) {
  if (eventType >= factories.size()) {
    engine::Debug::LogError("CreateEvent: unknown event type: " + EventTypeName(eventType));
    return nullptr;
  }
  const Factory factory = factories[eventType];
  // Slots start out null, so a code within the enum but without a class gets its own message.
  if (!factory) {
    engine::Debug::LogError("CreateEvent: no class registered for event type: " + EventTypeName(eventType));
    return nullptr;
  }
  return factory();
}

void SceneEvent::RegisterFactory(EventType eventType, Factory factory) {
  const auto code = static_cast<size_t>(eventType);
  if (code >= factories.size()) {
    engine::Debug::LogError("RegisterFactory: unknown event type: " + EventTypeName(eventType));
    return;
  }
  // A later registration for the same code replaces the earlier one.
  factories[code] = factory;
}

void SceneEvent::ResetStatics() {
  logRPC = false;
  logProperties = false;
  logAnims = false;
  logSounds = false;
}

}  // namespace VantrelSync
