#pragma once
// Process-wide random numbers from one Mersenne Twister. Seeded from the system at start-up; InitState
// makes a run repeatable.

#include <cstdint>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace engine {

class Random {
 public:
  static void InitState(std::uint32_t seed);

  // In [0, 1], both ends included.
  static float value();
  // In [min, max], both ends included.
  static float Range(float min, float max);
  // In [min, max); min when max <= min.
  static int Range(int min, int max);

  static Vector2 insideUnitCircle();
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();

  static void ResetStatics();
};

}  // namespace engine
