#pragma once
// Routines: C++20 coroutines that wait across frames. A routine is started by a MonoBehaviour, runs at
// once until its first wait, and is resumed by the engine on the main thread between Update and
// LateUpdate. It can wait:
//   co_await NextFrame{};                      the next frame
//   co_await WaitUntil([&] { return ready; });  until a condition holds (checked once per frame)
//   co_await WaitWhile(...);
//   co_await WaitForSeconds(0.3f);             game time (time scale applies)
//   co_await WaitForSecondsRealtime(5);        real time
//   co_await request;                          anything with isDone() (a web request, a scene load)
//   co_await OtherRoutine();                   a nested routine, to its end

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

struct NextFrame {};

struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
};

struct WaitWhile {
  std::function<bool()> condition;
  explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
};

struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
};

struct WaitForSecondsRealtime {
  float seconds;
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
};

template <class T>
concept HasIsDone = requires(const T& t) {
  { t.isDone() } -> std::convertible_to<bool>;
};
template <class T>
concept PointsToIsDone = requires(const T& t) {
  { t->isDone() } -> std::convertible_to<bool>;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    std::function<bool()> resumeWhen;  // empty: resume at the next step
    Handle child;                      // nested routine being awaited
    Handle parent;                     // routine awaiting this one
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    struct Wait {
      promise_type& promise;
      std::function<bool()> condition;  // checked from the next step on
      bool await_ready() const { return false; }
      void await_suspend(Handle) { promise.resumeWhen = std::move(condition); }
      void await_resume() const {}
    };

    Wait await_transform(NextFrame) { return {*this, nullptr}; }
    Wait await_transform(WaitUntil w) { return {*this, std::move(w.condition)}; }
    Wait await_transform(WaitWhile w) {
      return {*this, [c = std::move(w.condition)] { return !c(); }};
    }
    Wait await_transform(WaitForSeconds w);
    Wait await_transform(WaitForSecondsRealtime w);
    template <PointsToIsDone T>
    Wait await_transform(T pointer) {
      return {*this, [p = std::move(pointer)] { return static_cast<bool>(p->isDone()); }};
    }
    template <HasIsDone T>
    Wait await_transform(T& operation) {
      return {*this, [&operation] { return static_cast<bool>(operation.isDone()); }};
    }

    struct Nested;
    Nested await_transform(Routine&& nested);
  };

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool done() const { return !handle_ || handle_.done(); }

 private:
  friend class RoutineRunner;
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle release() { return std::exchange(handle_, {}); }

  Handle handle_;
};

// Awaiting a nested routine: it runs at once, and the awaiting routine resumes when it ends.
struct Routine::promise_type::Nested {
  Routine routine;
  bool await_ready() const { return routine.done(); }
  void await_suspend(Handle self) {
    self.promise().child = routine.handle_;
    routine.handle_.promise().parent = self;
  }
  void await_resume() {
    if (routine.handle_ && routine.handle_.promise().exception)
      std::rethrow_exception(routine.handle_.promise().exception);
  }
};

inline Routine::promise_type::Nested Routine::promise_type::await_transform(Routine&& nested) {
  return {std::move(nested)};
}

// A running routine as its starter sees it: a handle to stop it by. Stays safe to use after the routine
// ended.
class Coroutine {
 public:
  Coroutine() = default;
  bool isRunning() const;
  uint64_t id() const { return id_; }
  friend bool operator==(Coroutine a, Coroutine b) { return a.id_ == b.id_; }

 private:
  friend class RoutineRunner;
  explicit Coroutine(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

class MonoBehaviour;

// The engine's list of running routines. Resumes each once per frame when its wait is over.
class RoutineRunner {
 public:
  RoutineRunner() = default;
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;
  ~RoutineRunner();

  Coroutine Start(MonoBehaviour* owner, Routine routine);
  void Stop(Coroutine coroutine);
  void StopAll(const MonoBehaviour* owner);
  bool IsRunning(Coroutine coroutine) const;
  // Resumes every routine whose wait is over; routines started meanwhile wait for the next step.
  void Step();
  size_t count() const;

 private:
  struct Running {
    uint64_t id;
    MonoBehaviour* owner;
    Routine::Handle root;
    bool stopped = false;
    bool executing = false;
  };
  // Runs the routine until it waits or ends; false when it ended (or failed).
  bool Advance(Running& running);
  void Compact();

  std::vector<std::unique_ptr<Running>> running_;
  uint64_t nextId_ = 1;
  int stepping_ = 0;
};

}  // namespace engine
