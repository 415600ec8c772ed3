#pragma once
// Where the engine's time comes from: the real clock in programs, a manual clock in tests so timing
// logic runs deterministically.

#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the clock started.
  virtual double Now() const = 0;
  // Waits until Now() >= seconds (the frame pacing of the loop).
  virtual void SleepUntil(double seconds) = 0;
};

class RealClock final : public Clock {
 public:
  RealClock() : start_(std::chrono::steady_clock::now()) {}
  double Now() const override;
  void SleepUntil(double seconds) override;

 private:
  std::chrono::steady_clock::time_point start_;
};

class ManualClock final : public Clock {
 public:
  double Now() const override { return now_; }
  // Jumps forward instead of waiting.
  void SleepUntil(double seconds) override {
    if (seconds > now_) now_ = seconds;
  }
  void Advance(double seconds) { now_ += seconds; }
  void Set(double seconds) { now_ = seconds; }

 private:
  double now_ = 0;
};

}  // namespace engine
