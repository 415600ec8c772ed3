#pragma once
// Calls a public method with arguments on one component of a synchronised object.

#include <cstdint>
#include <string>

#include "events/EventComponentInvokeMethod.h"

namespace VantrelSync {

class EventComponentInvokeMethodWithArgs : public EventComponentInvokeMethod {
 public:
  static constexpr int32_t PoolCapacity = 1024;

  // The arguments as value texts joined by ","; a text argument carries its own commas as grave accents.
  std::string args;

  EventComponentInvokeMethodWithArgs() : EventComponentInvokeMethod(EventType::ComponentInvokeMethodWithArgs) {}

  int32_t GetDataSize() const override;
  void Receive(PacketReader& reader) override;
  void Send(PacketWriter& writer) const override;
  // Calls the method whose parameter count equals the number of ","-separated parts of args (an empty
  // args is one empty part). Never asks for a retry.
  bool Execute() override;
};

}  // namespace VantrelSync
