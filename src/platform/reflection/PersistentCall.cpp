/*
 * Connects a component event to a reflected method. Bind decides once, from the declared types,
 * what the method will be given, and stores that choice with the target and method. Invoke follows
 * the stored choice each time the event fires, without comparing types again.
 */
#include "platform/reflection/PersistentCall.h"

#include <exception>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/services/Debug.h"

namespace engine {
namespace {

// An event value fits a parameter of its own type, or an object of a type derived from the parameter's.
bool Fits(const TypeInfo& value, const TypeInfo& parameter) {
  // Each type has one TypeInfo, so equal addresses mean the same type. Outside classes nothing
  // else fits: a Single is not accepted for a Double.
  if (&value == &parameter) return true;
  return value.kind() == TypeKind::Class && parameter.kind() == TypeKind::Class && value.IsSubclassOf(parameter);
}

// Counts must match exactly, and position i of the event is checked against position i of the
// method.
bool TakesEventValues(const EventInfo& event, const MethodInfo& method) {
  if (method.parameterCount() != event.parameterCount()) return false;
  for (size_t i = 0; i < event.parameterCount(); ++i)
    if (!Fits(event.parameterType(i), method.parameterType(i))) return false;
  return true;
}

}  // namespace

// The order of the tests sets the priority. A method with one object parameter that the event's
// own value fits receives that value; the control is tried only after that, and its game object
// last.
std::optional<PersistentCall> PersistentCall::Bind(const EventInfo& event, Component& source, Component& target,
                                                   const MethodInfo& method) {
  if (method.parameterCount() == 0) return PersistentCall{&target, &method, Argument::None, nullptr};
  if (TakesEventValues(event, method)) return PersistentCall{&target, &method, Argument::EventValues, nullptr};
  // The remaining choices supply exactly one object, so a longer parameter list cannot be met.
  if (method.parameterCount() != 1) return std::nullopt;
  const TypeInfo& parameter = method.parameterType(0);
  if (source.GetType().IsSubclassOf(parameter)) return PersistentCall{&target, &method, Argument::Object, &source};
  if (GameObject::StaticType().IsSubclassOf(parameter))
    return PersistentCall{&target, &method, Argument::Object, source.gameObject()};
  return std::nullopt;
}

void PersistentCall::Invoke(std::span<const Value> eventValues) const {
  // Resolved once, so the check, the call and the log messages all use the same pointer.
  Object* receiver = target.get();
  if (!receiver || !method) return;
  try {
    switch (argument) {
      case Argument::None: method->Invoke(receiver, {}); break;
      case Argument::EventValues: method->Invoke(receiver, eventValues); break;
      case Argument::Object: {
        Object* given = object.get();
        // With no object left to give, the method is still called, with a null typed as its
        // parameter, because a null pointer has no GetType() to ask.
        const Value value = given ? Value(given->GetType(), static_cast<Reflected*>(given))
                                  : Value(method->parameterType(0), static_cast<Reflected*>(nullptr));
        // The span only points at the local value, which lives until the call returns.
        method->Invoke(receiver, std::span<const Value>(&value, 1));
        break;
      }
    }
  } catch (const std::exception& e) {
    Debug::LogError("Exception in " + receiver->GetType().name() + "." + method->name() + ": " + e.what());
  } catch (...) {
    Debug::LogError("Exception in " + receiver->GetType().name() + "." + method->name());
  }
}

}  // namespace engine
