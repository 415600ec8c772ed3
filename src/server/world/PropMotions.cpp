/*
 * Computes prop poses, scales and cycle values from elapsed seconds. The motions keep no running
 * state, so any time can be asked for in any order; EventCycle is the exception, since it
 * remembers which step it has reported. Times are wrapped in double before they are narrowed to
 * float.
 */
#include "server/world/PropMotions.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace devserver::world {

namespace {

// Legs shorter than this count as a standstill: no heading can be taken from them.
constexpr float kMinLegLength = 1e-4f;

// Height is ignored, so a vertical leg has no heading and gets the identity rotation.
engine::Quaternion Heading(const engine::Vector3& direction) {
  engine::Vector3 flat{direction.x, 0, direction.z};
  if (flat.magnitude() < kMinLegLength) return engine::Quaternion::identity();
  return engine::Quaternion::LookRotation(flat.normalized());
}

}  // namespace

// Points at x 0 and 10 give leg starts 0 and 10 and a loop length of 20, because the way back
// counts as a leg.
Patrol::Patrol(std::vector<engine::Vector3> points, float speed) : points_(std::move(points)), speed_(speed) {
  for (size_t i = 0; i < points_.size(); ++i) {
    legStart_.push_back(length_);
    length_ += engine::Vector3::Distance(points_[i], points_[(i + 1) % points_.size()]);
  }
}

// On that loop at speed 2, 6 seconds give 12 along, which is leg 1 at t 0.2, so x is 8.
Pose Patrol::At(double seconds) const {
  if (points_.empty()) return {};
  if (length_ < kMinLegLength || speed_ <= 0) return {points_.front(), engine::Quaternion::identity()};
  const auto along = static_cast<float>(std::fmod(seconds * speed_, static_cast<double>(length_)));
  size_t leg = points_.size() - 1;
  while (leg > 0 && legStart_[leg] > along) --leg;
  const engine::Vector3& from = points_[leg];
  const engine::Vector3& to = points_[(leg + 1) % points_.size()];
  const float legLength = engine::Vector3::Distance(from, to);
  // Two equal neighbouring points make a leg of no length, which must not be divided by.
  const float t = legLength < kMinLegLength ? 0.0f : (along - legStart_[leg]) / legLength;
  return {engine::Vector3::Lerp(from, to, t), Heading(to - from)};
}

engine::Quaternion SpinAt(const engine::Quaternion& start, const engine::Vector3& axis, float degreesPerSecond,
                          double seconds) {
  // Wrapped before the float conversion so a long round keeps its precision.
  const auto angle = static_cast<float>(std::fmod(seconds * degreesPerSecond, 360.0));
  return engine::Quaternion::AngleAxis(angle, axis) * start;
}

// With scales 0.5 to 1.5 and period 2, the result is 1 at 0 s, 1.5 at 0.5 s and 0.5 at 1.5 s. The
// period must not be 0.
float PulseAt(float minScale, float maxScale, float period, double seconds) {
  const double phase = std::fmod(seconds, static_cast<double>(period)) / period;
  const auto wave = static_cast<float>(std::sin(2 * std::numbers::pi * phase));
  return minScale + (maxScale - minScale) * 0.5f * (1 + wave);
}

engine::Vector3 OrbitAt(const engine::Vector3& center, float radius, float degreesPerSecond, float bounce, size_t index,
                        size_t count, double seconds) {
  const double spread = count == 0 ? 0 : 2 * std::numbers::pi * static_cast<double>(index) / static_cast<double>(count);
  const double angle = std::fmod(seconds * degreesPerSecond, 360.0) * std::numbers::pi / 180 + spread;
  // The absolute sine of the doubled angle peaks four times a lap and never goes below the
  // centre's height for a positive bounce.
  const auto bob = static_cast<float>(std::abs(std::sin(angle * 2)));
  return {center.x + radius * static_cast<float>(std::sin(angle)), center.y + bounce * bob,
          center.z + radius * static_cast<float>(std::cos(angle))};
}

EventCycle::EventCycle(std::vector<int> values, float period) : values_(std::move(values)), period_(period) {}

std::optional<int> EventCycle::Advance(double seconds) {
  if (values_.empty() || period_ <= 0 || seconds < 0) return std::nullopt;
  const auto step = static_cast<long long>(std::floor(seconds / period_));
  // With period 2 and step 0 reported, a call at 7 s reports step 3 and skips 1 and 2. An earlier
  // time reports nothing until Restart.
  if (step < nextStep_) return std::nullopt;
  nextStep_ = step + 1;
  return values_[static_cast<size_t>(step % static_cast<long long>(values_.size()))];
}

std::optional<int> EventCycle::current() const {
  if (nextStep_ == 0 || values_.empty()) return std::nullopt;
  return values_[static_cast<size_t>((nextStep_ - 1) % static_cast<long long>(values_.size()))];
}

}  // namespace devserver::world
