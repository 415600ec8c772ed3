#pragma once
// A half-line: origin and a unit direction.

#include "platform/math/Vector3.h"

namespace engine {

struct Ray {
  Vector3 origin;
  // Kept unit length by the constructor and SetDirection().
  Vector3 direction;

  constexpr Ray() = default;
  Ray(const Vector3& origin0, const Vector3& direction0) : origin(origin0), direction(direction0.normalized()) {}

  void SetDirection(const Vector3& d) { direction = d.normalized(); }
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
