#pragma once
// A player's avatar walking by the stick: forward is where the client camera looks, flattened onto
// the ground, so pushing up always walks away from the camera whatever its pitch.

#include <optional>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "server/world/PropMotions.h"

namespace devserver::world {

struct WalkArea {
  float groundY = 0;
  // Horizontal bounds the avatar stays within (y ignored).
  engine::Vector3 min, max;
};

// The pose after `dt` seconds at up to `speed` m/s; the avatar turns to face its way while it moves.
// nullopt when the input is not usable (a non-finite number), so the caller keeps the current pose.
std::optional<Pose> WalkStep(const Pose& current, const engine::Vector2& stick, const engine::Quaternion& camera,
                             float speed, float dt, const WalkArea& area);

}  // namespace devserver::world
