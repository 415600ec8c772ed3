/*
 * Finds a method by name hash on the component at an index of a synchronised object and invokes it
 * without arguments. GetMethod does the whole lookup and reports its own failures, so Execute only
 * has to stop on null. The argument count is a parameter so that a caller with arguments can use
 * the same search.
 */
#include "events/EventComponentInvokeMethod.h"

#include <exception>
#include <set>
#include <string>

#include "connection/ClientCore.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeInfo.h"
#include "replication/NameHash.h"
#include "replication/SceneState.h"

namespace VantrelSync {

int32_t EventComponentInvokeMethod::GetDataSize() const { return EventToComponent::GetDataSize() + 4; }

void EventComponentInvokeMethod::Receive(PacketReader& reader) {
  EventToComponent::Receive(reader);
  method_hash = reader.ReadInt();
}

void EventComponentInvokeMethod::Send(PacketWriter& writer) const {
  EventToComponent::Send(writer);
  writer.WriteInt(method_hash);
}

const engine::MethodInfo* EventComponentInvokeMethod::GetMethod(size_t argumentCount,
                                                                engine::Component*& component) const {
  // Cleared first and set only together with a returned method, so a non-null result guarantees a
  // usable component.
  component = nullptr;
  engine::GameObject* object = SceneState::GetGameObject(obj_id);
  if (!object) {
    ClientCore::ConsoleMessage("InvokeMethod: objId " + std::to_string(obj_id) + " not found!");
    return nullptr;
  }
  if (component_idx >= object->componentCount()) {
    ClientCore::ConsoleMessage("InvokeMethod: Component # " + std::to_string(component_idx) + " not found on " +
                               object->name());
    return nullptr;
  }
  engine::Component* target = object->componentAt(component_idx);
  const engine::TypeInfo& componentType = target->GetType();
  bool nameMatched = false;
  for (const engine::MethodInfo* method : componentType.methods()) {
    // Overloads share a name and therefore a hash, so the parameter count decides between them.
    // With Show() and Show(x), a count of 1 passes over the first, sets nameMatched and returns
    // the second.
    if (NameHash(method->name()) != method_hash) continue;
    if (method->parameterCount() == argumentCount) {
      component = target;
      return method;
    }
    nameMatched = true;
  }

  const std::string where = " on " + object->name() + "<" + componentType.name() + ">";
  if (nameMatched)
    ClientCore::ConsoleMessage("GetMethod: Method " + std::to_string(method_hash) +
                               " found but not with parameter count: " + std::to_string(argumentCount) + where);
  else
    ClientCore::ConsoleMessage("GetMethod: Method " + std::to_string(method_hash) + " not found" + where);
  // Fewer unique names than methods means overloads: Show(), Show(x) and Hide() give Methods=3
  // Unique=2.
  std::set<std::string> names;
  for (const engine::MethodInfo* method : componentType.methods()) names.insert(method->name());
  ClientCore::ConsoleMessage("GetMethod: Methods=" + std::to_string(componentType.methods().size()) +
                             " Unique=" + std::to_string(names.size()));
  ClientCore::ConsoleMessage("GetMethod: were the methods of " + componentType.name() + " stripped from the build?");
  return nullptr;
}

bool EventComponentInvokeMethod::Execute() {
  engine::Component* component = nullptr;
  const engine::MethodInfo* method = GetMethod(0, component);
  if (!method) return true;
  if (logRPC)
    ClientCore::ConsoleMessage(component->name() + "<" + component->GetType().name() + ">." + method->name() + "()");
  try {
    method->Invoke(component, {});
  } catch (const std::exception& e) {
    // An exception from the call ends here, and the event still counts as done, so a method that
    // failed halfway is not run a second time.
    ClientCore::ConsoleMessage("InvokeMethod: Exception Invoking method " + method->name() + ": " + e.what());
  }
  return true;
}

}  // namespace VantrelSync
