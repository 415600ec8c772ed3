#pragma once
// Scalar helpers with the engine's formulas. Transcendental functions go through double and round once
// to float, so results do not depend on which float libm the platform ships.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace engine {

struct Mathf final {
  Mathf() = delete;

  static constexpr float PI = 3.14159274f;
  static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
  static constexpr float Rad2Deg = 1.0f / Deg2Rad;
  // Smallest positive float (denormal); Approximately() scales it.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

  static float Abs(float f) { return std::fabs(f); }
  // Saturates at int max instead of overflowing on int min.
  static constexpr int Abs(int value) {
    return value >= 0 ? value : (value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -value);
  }
  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  static constexpr int Min(int a, int b) { return a < b ? a : b; }
  static constexpr int Max(int a, int b) { return a > b ? a : b; }
  // Empty lists give 0.
  static float Min(std::initializer_list<float> values);
  static float Max(std::initializer_list<float> values);

  static constexpr float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
  }
  static constexpr int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
  }
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // 0 when a == b.
  static constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }
  static float MoveTowards(float current, float target, float maxDelta);
  static float MoveTowardsAngle(float current, float target, float maxDelta);
  // Shortest signed difference in degrees, in (-180, 180].
  static float DeltaAngle(float current, float target);
  static float LerpAngle(float a, float b, float t);
  // Wraps t into [0, length].
  static float Repeat(float t, float length);
  static float PingPong(float t, float length);
  static float SmoothStep(float from, float to, float t);
  // Critically damped spring towards target; currentVelocity is carried between calls by the caller.
  // deltaTime is normally the frame's delta time.
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                          float deltaTime);
  static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                               float deltaTime);
  // Equal within a millionth of the larger magnitude (or a few denormals near zero).
  static bool Approximately(float a, float b);

  // 1 for zero and positive values, -1 for negative ones.
  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

  // Rounding to integers: halves go to the even neighbour.
  static float Round(float f);
  static float Floor(float f) { return std::floor(f); }
  static float Ceil(float f) { return std::ceil(f); }
  // NaN and values outside the int range give int min, as the hardware conversion does.
  static int RoundToInt(float f) { return TruncateToInt(Round(f)); }
  static int FloorToInt(float f) { return TruncateToInt(std::floor(f)); }
  static int CeilToInt(float f) { return TruncateToInt(std::ceil(f)); }

  static float Sqrt(float f) { return Narrow(std::sqrt(static_cast<double>(f))); }
  static float Pow(float f, float p) { return Narrow(std::pow(static_cast<double>(f), static_cast<double>(p))); }
  static float Exp(float power) { return Narrow(std::exp(static_cast<double>(power))); }
  static float Log(float f) { return Narrow(std::log(static_cast<double>(f))); }
  static float Log(float f, float base) {
    return Narrow(std::log(static_cast<double>(f)) / std::log(static_cast<double>(base)));
  }
  static float Log10(float f) { return Narrow(std::log10(static_cast<double>(f))); }
  static float Sin(float f) { return Narrow(std::sin(static_cast<double>(f))); }
  static float Cos(float f) { return Narrow(std::cos(static_cast<double>(f))); }
  static float Tan(float f) { return Narrow(std::tan(static_cast<double>(f))); }
  static float Asin(float f) { return Narrow(std::asin(static_cast<double>(f))); }
  static float Acos(float f) { return Narrow(std::acos(static_cast<double>(f))); }
  static float Atan(float f) { return Narrow(std::atan(static_cast<double>(f))); }
  static float Atan2(float y, float x) { return Narrow(std::atan2(static_cast<double>(y), static_cast<double>(x))); }

  // Toward zero, as the unchecked hardware conversion does: NaN and values outside the int range give
  // int min.
  static int TruncateToInt(float f);

  // Zero and negative values are not powers of two.
  static constexpr bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
  // Smallest power of two >= value; 1 for values <= 1, 0 when the answer does not fit in an int.
  static int NextPowerOfTwo(int value);
  // Nearest power of two (the larger one on a tie); 1 for values <= 1, 2^30 above that.
  static int ClosestPowerOfTwo(int value);

 private:
  static float Narrow(double d) { return static_cast<float>(d); }
};

}  // namespace engine
