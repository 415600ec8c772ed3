/*
 * Derives a camera's frustum planes from its combined world-to-clip matrix.
 */
#include "platform/components/CameraFrustum.h"

namespace engine {

std::array<Plane, 6> CalculateFrustumPlanes(const Camera& camera) {
  return GeometryUtility::CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix());
}

}  // namespace engine
