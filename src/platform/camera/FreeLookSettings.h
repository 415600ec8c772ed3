#pragma once
// Records of a free-look orbit camera: an orbit ring around the follow target and the heading
// recentering option.

#include "platform/reflection/Reflected.h"

namespace engine {

// A horizontal ring `height` above the follow target, `radius` from it.
struct Orbit final : Reflected {
  VANTREL_TYPE(Orbit, Reflected)

 public:
  Orbit() = default;
  Orbit(float height0, float radius0) : height(height0), radius(radius0) {}

  float height = 0;
  float radius = 1;
};

// Turns the heading back to the target's heading once the player has left the heading axis alone.
struct RecenterSettings final : Reflected {
  VANTREL_TYPE(RecenterSettings, Reflected)

 public:
  bool enabled = false;
  // Seconds without heading input before recentering begins.
  float waitTime = 1;
  // Seconds the recentering takes, roughly; 0 snaps at once.
  float recenteringTime = 2;
};

}  // namespace engine
