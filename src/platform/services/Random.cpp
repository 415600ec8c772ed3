/*
 * Turns the 32-bit output of one shared Mersenne Twister into floats, integers and points in the
 * unit circle and sphere. The functions draw from the same sequence, so after InitState a run
 * repeats only if the calls come in the same order.
 */
#include "platform/services/Random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace engine {
namespace {

constexpr double kTwoPi = 6.283185307179586;

std::mt19937& engineState() {
  static std::mt19937 instance{std::random_device{}()};
  return instance;
}

// Dividing by the largest 32-bit draw rather than by 2^32 makes 1.0 reachable.
double Unit() { return static_cast<double>(engineState()()) / 4294967295.0; }

}  // namespace

void Random::InitState(std::uint32_t seed) { engineState().seed(seed); }

float Random::value() { return static_cast<float>(Unit()); }

float Random::Range(float min, float max) {
  return static_cast<float>(static_cast<double>(min) + (static_cast<double>(max) - min) * Unit());
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);  // 1 .. 2^32 - 1
  // Reject the top partial block so every value is equally likely.
  const std::uint64_t limit = (std::uint64_t{1} << 32) / span * span;
  // For a span of 6 the limit is 4294967292, so the four highest draws are thrown away and
  // redrawn.
  std::uint64_t draw = 0;
  do {
    draw = engineState()();
  } while (draw >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(draw % span));
}

Vector2 Random::insideUnitCircle() {
  const double angle = kTwoPi * Unit();
  // Area grows with the square of the radius, so the root keeps points from crowding the centre: a
  // draw of 0.25 gives radius 0.5, which encloses a quarter of the disc.
  const double radius = std::sqrt(Unit());
  return Vector2{static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle))};
}

Vector3 Random::onUnitSphere() {
  // Bands of equal height on a sphere have equal area, so a uniform z spreads points evenly.
  const double z = 2.0 * Unit() - 1.0;
  const double angle = kTwoPi * Unit();
  const double r = std::sqrt(std::max(0.0, 1.0 - z * z));
  return Vector3{static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)),
                 static_cast<float>(z)};
}

Vector3 Random::insideUnitSphere() {
  const Vector3 direction = onUnitSphere();
  const auto radius = static_cast<float>(std::cbrt(Unit()));
  return Vector3{direction.x * radius, direction.y * radius, direction.z * radius};
}

void Random::ResetStatics() { engineState().seed(std::random_device{}()); }

}  // namespace engine
