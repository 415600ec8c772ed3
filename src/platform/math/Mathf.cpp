/*
 * Steps, wraps, smooths and rounds floats, and finds powers of two. The angle functions work in
 * degrees: they fold a difference into one turn with Repeat, then take the shorter way round.
 * Nothing outlives a call except the velocity that the damping functions write back through their
 * reference argument.
 */
#include "platform/math/Mathf.h"

namespace engine {

float Mathf::Min(std::initializer_list<float> values) {
  if (values.size() == 0) return 0.0f;
  float m = *values.begin();
  for (float v : values) {
    if (v < m) m = v;
  }
  return m;
}

float Mathf::Max(std::initializer_list<float> values) {
  if (values.size() == 0) return 0.0f;
  float m = *values.begin();
  for (float v : values) {
    if (v > m) m = v;
  }
  return m;
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (Abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// The result is not wrapped into one turn: from 350 towards 10 with a step of 15 it gives 365.
float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
  float delta = Repeat(b - a, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return a + delta * Clamp01(t);
}

// floor makes negative input wrap upwards: t = -30 with length 360 gives -30 + 360 = 330. The
// clamp catches rounding that lands just outside the range.
float Mathf::Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float Mathf::PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - Abs(t - length);
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
  // The lower bound keeps omega finite when smoothTime is zero or negative.
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Cheap, accurate stand-in for exp(-x).
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  const float originalTo = target;
  const float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  // The goal is pulled in to at most maxChange from current, which limits the speed; originalTo
  // keeps the real one for the overshoot test.
  target = current - change;
  const float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // Never overshoot. The velocity is then exactly zero; computing it as (output - target) / deltaTime
  // would turn a zero deltaTime into NaN.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    currentVelocity = 0.0f;
  }
  return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

bool Mathf::Approximately(float a, float b) {
  return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

float Mathf::Round(float f) {
  const float nearest = std::round(f);  // halves away from zero
  // Halving an exact half leaves a fraction of .25 or .75, so round never meets a tie here: 2.5
  // gives 2 * round(1.25) = 2 and 3.5 gives 2 * round(1.75) = 4.
  if (std::fabs(f - std::trunc(f)) == 0.5f) return 2.0f * std::round(f * 0.5f);
  return nearest;
}

int Mathf::TruncateToInt(float f) {
  // 2^31 is exactly representable; anything at or above it (or NaN) does not fit.
  constexpr float kLimit = 2147483648.0f;
  // Negated so that NaN, which fails both comparisons, never reaches the cast.
  if (!(f >= -kLimit && f < kLimit)) return std::numeric_limits<int>::min();
  return static_cast<int>(f);
}

int Mathf::NextPowerOfTwo(int value) {
  if (value <= 1) return 1;
  if (value > (1 << 30)) return 0;
  // Subtracting 1 first lets exact powers map to themselves. The shifts then fill every bit below
  // the top one: 5 becomes 4, then 7, and adding 1 gives 8.
  uint32_t v = static_cast<uint32_t>(value) - 1u;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int>(v + 1u);
}

int Mathf::ClosestPowerOfTwo(int value) {
  if (value <= 1) return 1;
  if (value >= (1 << 30)) return 1 << 30;
  const int next = NextPowerOfTwo(value);
  const int prev = next >> 1;
  if (next == value) return value;
  return (value - prev) < (next - value) ? prev : next;
}

}  // namespace engine
