#pragma once
// A multicast callback without arguments or result, invoked once per received message; the callee
// reads the message from the network client's reader.
//
// Invoke runs the handlers attached when it started: a handler may attach or detach handlers (its own
// included) without disturbing the call in progress.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DataReceivedCallback {
 public:
  using Handler = std::function<void()>;
  // Names one attached handler; 0 is never used.
  using Token = uint64_t;

  Token Add(Handler handler);
  // Detaching a token that is not attached does nothing.
  void Remove(Token token);
  void Clear();
  void Invoke() const;

  bool empty() const { return !handlers_ || handlers_->empty(); }
  explicit operator bool() const { return !empty(); }

 private:
  struct Entry {
    Token token;
    Handler handler;
  };
  using List = std::vector<Entry>;

  // Replaced, never changed in place, so an Invoke in progress keeps its own list alive.
  std::shared_ptr<const List> handlers_;
  Token nextToken_ = 1;
};
