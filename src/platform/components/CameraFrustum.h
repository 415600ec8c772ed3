#pragma once
// The view frustum of a camera, from its projection and world-to-camera matrices.

#include <array>

#include "platform/components/Camera.h"
#include "platform/math/GeometryUtility.h"
#include "platform/math/Plane.h"

namespace engine {

// Left, right, bottom, top, near, far; normals point into the frustum.
std::array<Plane, 6> CalculateFrustumPlanes(const Camera& camera);

}  // namespace engine
