#pragma once
// How the demo props move, as pure functions of the round's elapsed time: the same time always gives
// the same pose, so a round restart and a test both land exactly where they expect.

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace devserver::world {

struct Pose {
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
};

// Walks from point to point at a steady speed, facing the way it goes, and from the last back to the first.
class Patrol {
 public:
  Patrol(std::vector<engine::Vector3> points, float speed);
  Pose At(double seconds) const;
  const std::vector<engine::Vector3>& points() const { return points_; }

 private:
  std::vector<engine::Vector3> points_;
  std::vector<float> legStart_;  // distance along the loop where each leg begins
  float length_ = 0;
  float speed_;
};

// Turned about `axis` from `start`.
engine::Quaternion SpinAt(const engine::Quaternion& start, const engine::Vector3& axis, float degreesPerSecond,
                          double seconds);

// Uniform scale between min and max, starting at the middle and growing first.
float PulseAt(float minScale, float maxScale, float period, double seconds);

// Member `index` of `count` on a circle about `center`, spread evenly, bobbing by up to `bounce`.
engine::Vector3 OrbitAt(const engine::Vector3& center, float radius, float degreesPerSecond, float bounce, size_t index,
                        size_t count, double seconds);

// Steps through `values` every `period` seconds, the first at time 0.
class EventCycle {
 public:
  EventCycle(std::vector<int> values, float period);
  // The value of the step that began since the last call (the latest when several did), if any.
  std::optional<int> Advance(double seconds);
  // The value of the latest step, if one has begun.
  std::optional<int> current() const;
  void Restart() { nextStep_ = 0; }

 private:
  std::vector<int> values_;
  float period_;
  long long nextStep_ = 0;  // index of the step not yet reported
};

}  // namespace devserver::world
