#pragma once
// An event that also carries handlers bound by content (see PersistentCall): they are called first, in
// the order they were bound, then the listeners subscribed in code.

#include <array>
#include <vector>

#include "platform/core/Event.h"
#include "platform/reflection/PersistentCall.h"
#include "platform/reflection/TypeOf.h"

namespace engine {

template <class... Args>
class PersistentEvent : public Event<Args...> {
 public:
  std::vector<PersistentCall> persistentCalls;

  void Invoke(Args... args) {
    if (!persistentCalls.empty()) {
      const std::array<Value, sizeof...(Args)> values{ToValue(args)...};
      // By index on a copy: a handler may bind further handlers.
      for (size_t i = 0; i < persistentCalls.size(); ++i) {
        const PersistentCall call = persistentCalls[i];
        call.Invoke(values);
      }
    }
    Event<Args...>::Invoke(args...);
  }
};

}  // namespace engine
