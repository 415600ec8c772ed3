#pragma once
// A handler that content binds to a component's event: a public method of a component, called through
// reflection with what the event tells, with a fixed object (the control the event belongs to), or with
// nothing. Kept as data on the event, so a cloned control keeps its handlers.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/core/Object.h"
#include "platform/reflection/Value.h"

namespace engine {

class Component;
class EventInfo;
class MethodInfo;

struct PersistentCall {
  enum class Argument : uint8_t {
    None,         // the method takes nothing
    EventValues,  // the method takes exactly what the event tells
    Object,       // the method takes one object: `object`
  };

  Ref<Object> target;
  const MethodInfo* method = nullptr;
  Argument argument = Argument::None;
  Ref<Object> object;

  // How `method` of `target` can hear `event` of the control `source`: with nothing when it takes no
  // parameters, with the event's values when its parameters are exactly those, else with the control, or
  // the control's object, as its one parameter. Empty when it can take none of these.
  static std::optional<PersistentCall> Bind(const EventInfo& event, Component& source, Component& target,
                                            const MethodInfo& method);

  // Calls the method; nothing once the target is destroyed. An exception from the method is logged, so
  // the event's other handlers still run.
  void Invoke(std::span<const Value> eventValues) const;
};

}  // namespace engine
