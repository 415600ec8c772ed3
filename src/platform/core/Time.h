#pragma once
// Frame time as the game reads it, updated by the engine at the start of each frame.

namespace engine {

class Time {
 public:
  // Game time: the sum of scaled frame times.
  static double time() { return time_; }
  // Scaled frame time, with the unscaled part capped at maximumDeltaTime.
  static float deltaTime() { return deltaTime_; }
  static double unscaledTime() { return unscaledTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  // Real time since start-up, read from the clock now (not at frame start).
  static double realtimeSinceStartup();
  // Real time at the start of this frame.
  static double realtimeAtFrameStart() { return frameStart_; }
  // 1 in the first frame.
  static int frameCount() { return frameCount_; }
  static float timeScale() { return timeScale_; }
  // Negative scales stop time; NaN is refused (it would poison every later time).
  static void SetTimeScale(float scale) {
    if (scale != scale) return;
    timeScale_ = scale < 0 ? 0 : scale;
  }
  // A long stall (debugger, loading) does not advance game time by more than this in one frame.
  static constexpr float maximumDeltaTime = 1.0f / 3.0f;
  static constexpr float fixedDeltaTime = 0.02f;

  static void ResetStatics();

 private:
  friend class Engine;
  static void BeginFrame(double now);

  static inline double time_ = 0;
  static inline float deltaTime_ = 0;
  static inline double unscaledTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline double frameStart_ = 0;
  static inline int frameCount_ = 0;
  static inline float timeScale_ = 1;
};

}  // namespace engine
