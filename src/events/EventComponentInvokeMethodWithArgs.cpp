/*
 * Extends the method call with arguments, which travel as one comma-joined text after the method
 * hash. Execute splits the text, uses the number of parts to choose the overload through
 * GetMethod, then converts each part to the type of the parameter at its position.
 */
#include "events/EventComponentInvokeMethodWithArgs.h"

#include <exception>
#include <string_view>
#include <vector>

#include "connection/ClientCore.h"
#include "events/EventValueText.h"
#include "platform/core/Component.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/reflection/Value.h"

namespace VantrelSync {

namespace {

// Every part between commas, empty ones included.
std::vector<std::string_view> SplitArguments(std::string_view text) {
  // The parts are views into the caller's text, which must outlive them. "1,,2" gives "1", "" and
  // "2", "5," gives "5" and "", and an empty text gives one empty part, so the result never has
  // zero parts and a method without parameters cannot be matched from here.
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

}  // namespace

int32_t EventComponentInvokeMethodWithArgs::GetDataSize() const {
  return EventComponentInvokeMethod::GetDataSize() + StringByteCount(args);
}

void EventComponentInvokeMethodWithArgs::Receive(PacketReader& reader) {
  EventComponentInvokeMethod::Receive(reader);
  args = ReceiveString(reader);
}

void EventComponentInvokeMethodWithArgs::Send(PacketWriter& writer) const {
  EventComponentInvokeMethod::Send(writer);
  SendString(writer, args);
}

bool EventComponentInvokeMethodWithArgs::Execute() {
  const std::vector<std::string_view> parts = SplitArguments(args);
  engine::Component* component = nullptr;
  const engine::MethodInfo* method = GetMethod(parts.size(), component);
  if (!method) return true;
  // A part that does not convert is passed as an absent argument.
  std::vector<engine::Value> arguments;
  arguments.reserve(parts.size());
  // GetMethod matched the parameter count to parts.size(), so every index i has a parameter.
  for (size_t i = 0; i < parts.size(); ++i) arguments.push_back(StringToObject(parts[i], method->parameterType(i)));
  if (logRPC)
    ClientCore::ConsoleMessage(component->name() + "<" + component->GetType().name() + ">." + method->name() + "(" +
                               args + ")");
  try {
    method->Invoke(component, arguments);
  } catch (const std::exception& e) {
    ClientCore::ConsoleMessage("InvokeMethodWithArgs: Exception Invoking method " + method->name() + ": " + e.what());
  }
  return true;
}

}  // namespace VantrelSync
