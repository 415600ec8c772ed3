#pragma once
// The optics a virtual camera asks of the real camera while it is live.

#include "platform/reflection/Reflected.h"

namespace engine {

struct LensSettings final : Reflected {
  VANTREL_TYPE(LensSettings, Reflected)

 public:
  // Vertical, in degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Width over height of the output; the brain keeps it equal to its camera's while the rig is live, and
  // it starts as the screen's.
  float aspect = 0;
};

}  // namespace engine
