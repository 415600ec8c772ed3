#include "platform/components/WorldBounds.h"

#include <cmath>

namespace engine {

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
  const Vector3& e = local.extents;
  // Each world axis gathers the absolute contributions of the local extents: the box around the eight
  // transformed corners.
  Bounds world;
  world.center = m.MultiplyPoint3x4(local.center);
  world.extents = {std::fabs(m.m00) * e.x + std::fabs(m.m01) * e.y + std::fabs(m.m02) * e.z,
                   std::fabs(m.m10) * e.x + std::fabs(m.m11) * e.y + std::fabs(m.m12) * e.z,
                   std::fabs(m.m20) * e.x + std::fabs(m.m21) * e.y + std::fabs(m.m22) * e.z};
  return world;
}

}  // namespace engine
