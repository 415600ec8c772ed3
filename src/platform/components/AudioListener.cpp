/*
 * Keeps the clock that audio playback is measured on: pausing freezes it at pausedAt_, and
 * resuming adds the pause's length to pausedTotal_.
 */
#include "platform/components/AudioListener.h"

#include "platform/core/Time.h"

namespace engine {

void AudioListener::SetPause(bool paused) {
  if (paused == paused_) return;
  if (paused) {
    pausedAt_ = Time::unscaledTime();
  } else {
    pausedTotal_ += Time::unscaledTime() - pausedAt_;
  }
  paused_ = paused;
}

// Paused at 10 and resumed at 14, time 20 reads as 16.
double AudioListener::playbackTime() { return (paused_ ? pausedAt_ : Time::unscaledTime()) - pausedTotal_; }

void AudioListener::ResetStatics() {
  paused_ = false;
  pausedAt_ = 0;
  pausedTotal_ = 0;
}

}  // namespace engine
