#pragma once
// A list of listeners called in the order they subscribed; the token unsubscribes. Safe against
// listeners that subscribe or unsubscribe while it is being invoked.

#include <algorithm>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  int Subscribe(Listener listener) {
    listeners_.push_back({nextToken_, std::move(listener)});
    return nextToken_++;
  }
  void Unsubscribe(int token) {
    for (auto& l : listeners_)
      if (l.token == token) l.listener = nullptr;
    if (!invoking_) Compact();
  }
  void Invoke(Args... args) {
    ++invoking_;
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i)
      if (auto listener = listeners_[i].listener) listener(args...);
    --invoking_;
    if (!invoking_) Compact();
  }
  void Clear() {
    for (auto& l : listeners_) l.listener = nullptr;
    if (!invoking_) Compact();
  }
  size_t count() const {
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return l.listener != nullptr; }));
  }

 private:
  struct Entry {
    int token;
    Listener listener;
  };
  void Compact() {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return !e.listener; }),
                     listeners_.end());
  }
  std::vector<Entry> listeners_;
  int nextToken_ = 1;
  int invoking_ = 0;
};

}  // namespace engine
