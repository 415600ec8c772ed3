/*
 * Derives a missing w, a forward vector and a flat heading from quaternion components by closed
 * formulas that assume unit length.
 */
#include "replication/Mathq.h"

#include <cmath>

namespace {

// Below this flat length the direction is too steep to have a meaningful heading.
constexpr float MinimumFlatLength = 0.00001f;

}  // namespace

float Mathq::GetWFromXYZ(const engine::Quaternion& q) {
  // For x = 0.6 and y = z = 0, t is 0.64 and w is 0.8.
  const float t = 1.0f - q.x * q.x - q.y * q.y - q.z * q.z;
  return t > 0.0f ? std::sqrt(t) : 0.0f;
}

engine::Vector3 Mathq::GetForward(const engine::Quaternion& q) {
  return {2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)};
}

engine::Vector2 Mathq::GetForwardFlattened(const engine::Quaternion& q) {
  const float a = 2.0f * (q.x * q.z + q.w * q.y);
  const float c = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
  const float length = std::sqrt(a * a + c * c);
  // Dividing by a length near zero would blow up rounding noise.
  if (length > MinimumFlatLength) return {a / length, c / length};
  return engine::Vector2::zero();
}
