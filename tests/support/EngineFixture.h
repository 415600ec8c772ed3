#pragma once
// An engine on a manual clock with the log captured: frames advance exactly as the test says and the
// program's own messages can be asserted.

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/services/LogCapture.h"

namespace test_support {

class EngineTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  EngineTest() : clockOwner_(std::make_unique<engine::ManualClock>()), clock(*clockOwner_) {
    engine::Time::ResetStatics();
    engine_ = std::make_unique<engine::Engine>(std::move(clockOwner_));
  }
  ~EngineTest() override {
    engine_.reset();
    engine::Time::ResetStatics();
  }

  engine::Engine& engine() { return *engine_; }

  // Advances the clock and runs one frame.
  void Frame(double seconds = kFrame) {
    clock.Advance(seconds);
    engine_->Tick();
  }
  void Frames(int count, double seconds = kFrame) {
    for (int i = 0; i < count; ++i) Frame(seconds);
  }

  engine::LogCapture log;

 private:
  std::unique_ptr<engine::ManualClock> clockOwner_;

 protected:
  engine::ManualClock& clock;

 private:
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace test_support
