#pragma once
// Quaternion helpers for rotations that arrive as three components and for flat facing directions.

#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

class Mathq final {
 public:
  Mathq() = delete;

  // The non-negative w of a unit quaternion from its x, y and z; 0 (never NaN) when they are a little
  // over-long.
  static float GetWFromXYZ(const engine::Quaternion& q);
  // q applied to the forward axis (0, 0, 1).
  static engine::Vector3 GetForward(const engine::Quaternion& q);
  // The forward direction on the horizontal plane, normalised, as (x, z); zero when looking straight up
  // or down, which has no flat forward.
  static engine::Vector2 GetForwardFlattened(const engine::Quaternion& q);
};
