/*
 * Runs coroutines on behalf of behaviours. Start runs a routine at once up to its first wait, and
 * Step later resumes those whose wait condition holds. Stopping only sets a flag; Compact destroys
 * the coroutine frames once no step is in progress, so the list keeps its indices while Step walks
 * it.
 */
#include "platform/core/Routine.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/services/Debug.h"

namespace engine {

// The deadline is fixed when the wait begins: 0.5 seconds awaited at time 10 ends at the first
// check where the time is at least 10.5.
Routine::promise_type::Wait Routine::promise_type::await_transform(WaitForSeconds w) {
  const double until = Time::time() + static_cast<double>(w.seconds);
  return {*this, [until] { return Time::time() >= until; }};
}

Routine::promise_type::Wait Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  const double until = Time::realtimeSinceStartup() + static_cast<double>(w.seconds);
  return {*this, [until] { return Time::realtimeSinceStartup() >= until; }};
}

bool Coroutine::isRunning() const { return Engine::exists() && Engine::current().routines().IsRunning(*this); }

RoutineRunner::~RoutineRunner() {
  for (auto& r : running_)
    if (r->root) r->root.destroy();
}

Coroutine RoutineRunner::Start(MonoBehaviour* owner, Routine routine) {
  auto running = std::make_unique<Running>();
  running->id = nextId_++;
  running->owner = owner;
  running->root = routine.release();
  Coroutine handle(running->id);
  // The reference stays valid if the routine starts others and running_ grows, because each
  // Running has its own heap allocation.
  Running& r = *running;
  running_.push_back(std::move(running));
  if (!Advance(r)) r.stopped = true;
  if (!stepping_) Compact();
  return handle;
}

void RoutineRunner::Stop(Coroutine coroutine) {
  for (auto& r : running_)
    if (r->id == coroutine.id()) r->stopped = true;
  if (!stepping_) Compact();
}

void RoutineRunner::StopAll(const MonoBehaviour* owner) {
  for (auto& r : running_)
    if (r->owner == owner) r->stopped = true;
  if (!stepping_) Compact();
}

bool RoutineRunner::IsRunning(Coroutine coroutine) const {
  return std::any_of(running_.begin(), running_.end(),
                     [&](const auto& r) { return r->id == coroutine.id() && !r->stopped; });
}

size_t RoutineRunner::count() const {
  return static_cast<size_t>(
      std::count_if(running_.begin(), running_.end(), [](const auto& r) { return !r->stopped; }));
}

// Resumes the innermost nested routine and climbs to its parents as they finish. Returns false
// when the routine has ended, failed or been stopped.
bool RoutineRunner::Advance(Running& running) {
  running.executing = true;
  bool alive = true;
  try {
    Routine::Handle leaf = running.root;
    while (leaf.promise().child) leaf = leaf.promise().child;
    bool first = true;
    while (!running.stopped) {
      auto& promise = leaf.promise();
      // Only the wait left from an earlier call is tested; a nested routine started here, or a
      // parent whose child has just finished, is resumed without a check.
      if (first && promise.resumeWhen && !promise.resumeWhen()) break;
      first = false;
      promise.resumeWhen = nullptr;
      leaf.resume();
      if (leaf.promise().child) {  // started a nested routine: run it now
        leaf = leaf.promise().child;
        continue;
      }
      if (!leaf.done()) break;  // waiting
      Routine::Handle parent = leaf.promise().parent;
      if (!parent) {
        if (leaf.promise().exception) std::rethrow_exception(leaf.promise().exception);
        alive = false;
        break;
      }
      // Without this reset the finished child would be picked as the leaf again.
      parent.promise().child = {};
      leaf = parent;  // the parent's await_resume rethrows a nested failure
    }
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Exception in routine: ") + e.what());
    alive = false;
  } catch (...) {
    Debug::LogError("Exception in routine");
    alive = false;
  }
  running.executing = false;
  return alive && !running.stopped;
}

void RoutineRunner::Step() {
  ++stepping_;
  const size_t count = running_.size();  // routines started during the step wait for the next one
  for (size_t i = 0; i < count; ++i) {
    Running& r = *running_[i];
    if (r.stopped) continue;
    if (!Advance(r)) r.stopped = true;
  }
  --stepping_;
  Compact();
}

void RoutineRunner::Compact() {
  // A routine that is still executing stays even if stopped, since its frame cannot be destroyed
  // while it runs. The finished ones leave running_ before their frames are destroyed, so calls
  // back into the runner find a consistent list.
  auto ended = std::stable_partition(running_.begin(), running_.end(),
                                     [](const auto& r) { return !r->stopped || r->executing; });
  std::vector<std::unique_ptr<Running>> finished;
  std::move(ended, running_.end(), std::back_inserter(finished));
  running_.erase(ended, running_.end());
  for (auto& r : finished) r->root.destroy();  // frames may start or stop routines as they unwind
}

}  // namespace engine
