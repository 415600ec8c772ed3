/*
 * Turns one frame of a bar's movement into a ragdoll shot: the bones are measured against the
 * bar's present segment, the closest is picked, and the displacement of the bar at that spot gives
 * the direction.
 */
#include "server/world/Hazard.h"

#include <algorithm>

namespace devserver::world {

namespace {

using engine::Vector3;

// Shorter moves than this give no direction.
constexpr float kStillDistance = 1e-5f;

// Where along [from, to] (0 to 1) the point nearest `p` lies.
float NearestAlong(const Vector3& from, const Vector3& to, const Vector3& p) {
  const Vector3 along = to - from;
  const float length = along.sqrMagnitude();
  return length > 0 ? std::clamp(Vector3::Dot(p - from, along) / length, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

std::optional<RagdollShot> ShotFromBar(const BarSweep& bar, std::span<const Vector3> bones, float impulse) {
  if (bones.empty()) return std::nullopt;
  size_t nearest = 0;
  float best = 0;
  float nearestAlong = 0;
  for (size_t i = 0; i < bones.size(); ++i) {
    const float t = NearestAlong(bar.from, bar.to, bones[i]);
    const float d = (Vector3::LerpUnclamped(bar.from, bar.to, t) - bones[i]).sqrMagnitude();
    // The first bone is taken unconditionally because best starts at 0; on a tie the lower index
    // stays.
    if (i == 0 || d < best) {
      nearest = i;
      best = d;
      nearestAlong = t;
    }
  }
  const Vector3 now = Vector3::LerpUnclamped(bar.from, bar.to, nearestAlong);
  Vector3 push = now - Vector3::LerpUnclamped(bar.previousFrom, bar.previousTo, nearestAlong);
  // A bone lying on the middle of a still bar gives no direction either, so up is used and
  // normalized never sees a zero vector.
  if (push.magnitude() < kStillDistance) push = bones[nearest] - (bar.from + bar.to) * 0.5f;
  if (push.magnitude() < kStillDistance) push = Vector3::up();
  return RagdollShot{static_cast<int32_t>(nearest), push.normalized() * impulse};
}

}  // namespace devserver::world
