#pragma once
// Pre-made events for code that sends the same kind of event again and again. A pooled event class
// declares `static constexpr int32_t PoolCapacity` and gets its pool, filled at once, the first time
// EventPool<T>::Shared() is asked for it.
//
// New() hands out the next entry every call: nothing in the client marks entries as free again, so once
// the first `initial_size` entries are used each further call logs the capacity error and grows the pool
// by one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "events/EventType.h"
#include "platform/services/Debug.h"

namespace VantrelSync {

class EventPoolBase {
 public:
  // Every pool created, in creation order.
  static inline std::vector<EventPoolBase*> allPools;
  // Entries skipped by New() because they were still in use.
  static inline int32_t countEventsInUse = 0;

  // Index of the next entry to try.
  int32_t top = 0;

  EventPoolBase() { allPools.push_back(this); }
  EventPoolBase(const EventPoolBase&) = delete;
  EventPoolBase& operator=(const EventPoolBase&) = delete;
  virtual ~EventPoolBase() = default;

  static void ResetStatics();
};

template <class T>
class EventPool : public EventPoolBase {
 public:
  std::vector<std::shared_ptr<T>> pool;

  explicit EventPool(int32_t initial_size) {
    for (int32_t i = 0; i < initial_size; ++i) pool.push_back(std::make_shared<T>());
  }

  // The pool of T, made with T::PoolCapacity entries on first use.
  static EventPool& Shared() {
    static EventPool shared(T::PoolCapacity);
    return shared;
  }

  std::shared_ptr<T> New() {
    const auto count = [this] { return static_cast<int32_t>(pool.size()); };
    while (top < count()) {
      if (pool[static_cast<size_t>(top)]->refCount <= 0) break;
      ++top;
      ++countEventsInUse;
    }
    if (top == count()) {
      engine::Debug::LogError("EventPool<Event" + EventTypeName(T().type) +
                              "> capacity exceeded! increase initial_size!");
      pool.push_back(std::make_shared<T>());
    }
    std::shared_ptr<T>& entry = pool[static_cast<size_t>(top)];
    entry->refCount = 0;
    ++top;
    return entry;
  }
};

}  // namespace VantrelSync
