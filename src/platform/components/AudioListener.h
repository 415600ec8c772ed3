#pragma once
// What the player hears as a whole: pausing stops the playback of every audio source, and resuming
// carries on where it stopped. Sources measure playback on playbackTime(), the unscaled time without
// the paused spans.

namespace engine {

class AudioListener {
 public:
  AudioListener() = delete;

  static bool pause() { return paused_; }
  static void SetPause(bool paused);
  // Seconds of unscaled time during which audio was not paused.
  static double playbackTime();

  static void ResetStatics();

 private:
  static inline bool paused_ = false;
  // Unscaled time when the current pause began, and the length of the pauses before it.
  static inline double pausedAt_ = 0;
  static inline double pausedTotal_ = 0;
};

}  // namespace engine
