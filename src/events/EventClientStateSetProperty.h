#pragma once
// Sets a public property of the client's own session state from value text.

#include <cstdint>
#include <string>
#include <string_view>

#include "events/SceneEvent.h"

class ClientState;

namespace engine {
class PropertyInfo;
}  // namespace engine

namespace VantrelSync {

class EventClientStateSetProperty : public SceneEvent {
 public:
  static constexpr int32_t PoolCapacity = 1024;

  // Not on the wire: the decoder hands over the client state the event applies to.
  ClientState* clientState = nullptr;
  // NameHash of the property's name.
  int32_t property_hash = 0;
  // The new value as value text.
  std::string value;

  EventClientStateSetProperty() : SceneEvent(EventType::ClientStateSetProperty) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Never asks for a retry.
  bool Execute() override;

  // The first public property of ClientState whose name hash is property_hash, or null.
  const engine::PropertyInfo* GetProperty() const;

  // "RPC: " + message on the client console.
  void ConsoleMessage(std::string_view message) const override;
};

}  // namespace VantrelSync
