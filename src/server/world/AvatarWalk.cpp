#include "server/world/AvatarWalk.h"

#include <algorithm>
#include <cmath>

namespace devserver::world {

namespace {

// Stick deflection below this is rest: the quantised stick never reads exactly 0 after a release.
constexpr float kDeadZone = 0.05f;
// Below this the camera looks straight up or down and its yaw cannot be told.
constexpr float kMinFlatLength = 1e-4f;

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

std::optional<Pose> WalkStep(const Pose& current, const engine::Vector2& stick, const engine::Quaternion& camera,
                             float speed, float dt, const WalkArea& area) {
  if (!Finite(stick.x) || !Finite(stick.y) || !Finite(camera.x) || !Finite(camera.y) || !Finite(camera.z) ||
      !Finite(camera.w) || !Finite(dt))
    return std::nullopt;
  Pose next = current;
  next.position.y = area.groundY;
  const float push = stick.magnitude();
  if (push < kDeadZone || dt <= 0) return next;

  engine::Vector3 forward = engine::Quaternion::Normalize(camera) * engine::Vector3::forward();
  forward.y = 0;
  if (forward.magnitude() < kMinFlatLength) {
    // Looking straight down: the camera's up vector points where its forward would be.
    forward = engine::Quaternion::Normalize(camera) * engine::Vector3::up();
    forward.y = 0;
    if (forward.magnitude() < kMinFlatLength) return next;
  }
  forward = forward.normalized();
  const engine::Vector3 right = engine::Vector3::Cross(engine::Vector3::up(), forward);
  // A diagonal push is no faster than a straight one.
  const engine::Vector2 direction = push > 1 ? engine::Vector2{stick.x / push, stick.y / push} : stick;
  const engine::Vector3 move = (right * direction.x + forward * direction.y) * (speed * dt);

  next.position.x = std::clamp(current.position.x + move.x, area.min.x, area.max.x);
  next.position.z = std::clamp(current.position.z + move.z, area.min.z, area.max.z);
  next.rotation = engine::Quaternion::LookRotation(move.normalized());
  return next;
}

}  // namespace devserver::world
