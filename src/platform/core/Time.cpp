/*
 * Advances the shared frame clock that the getters and the timed routine waits read.
 */
#include "platform/core/Time.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace engine {

double Time::realtimeSinceStartup() { return Engine::exists() ? Engine::current().clock().Now() : frameStart_; }

void Time::BeginFrame(double now) {
  // The first frame has length 0 and a clock that steps back counts as 0. A 1 s stall at scale 0.5
  // adds 1 to unscaledTime_ but about 0.167 to time_.
  const double unscaled = frameCount_ == 0 ? 0.0 : std::max(0.0, now - frameStart_);
  unscaledDeltaTime_ = static_cast<float>(unscaled);
  deltaTime_ = std::min(unscaledDeltaTime_, maximumDeltaTime) * timeScale_;
  unscaledTime_ += unscaled;
  time_ += static_cast<double>(deltaTime_);
  frameStart_ = now;
  ++frameCount_;
}

void Time::ResetStatics() {
  time_ = 0;
  deltaTime_ = 0;
  unscaledTime_ = 0;
  unscaledDeltaTime_ = 0;
  frameStart_ = 0;
  frameCount_ = 0;
  timeScale_ = 1;
}

}  // namespace engine
