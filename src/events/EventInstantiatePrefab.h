#pragma once
// Creates one object from a template under the client's root, with the name the server gave it.

#include <cstdint>
#include <string>

#include "events/InstantiatePrefabCommon.h"

namespace VantrelSync {

class EventInstantiatePrefab : public InstantiatePrefabCommon {
 public:
  // Name of the created object; with the names above it, it must reproduce the server's path.
  std::string name;

  EventInstantiatePrefab() : InstantiatePrefabCommon(EventType::InstantiatePrefab) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Creates the object under the root; failures are logged and the event is consumed.
  bool Execute() override;
};

}  // namespace VantrelSync
