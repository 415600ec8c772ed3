#pragma once
// What kills a character: the shot its ragdoll is given (the bone kicked and the impulse), and the shot a
// sweeping bar gives a character it touches. Pure geometry, so the choice is the same every time.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/math/Vector3.h"

namespace devserver::world {

struct RagdollShot {
  // An index into the ragdoll's bones.
  int32_t bone = 0;
  engine::Vector3 force;
};

// A bar as the segment along its length, now and one frame before.
struct BarSweep {
  engine::Vector3 from, to;
  engine::Vector3 previousFrom, previousTo;
};

// The bone nearest the bar, kicked with `impulse` the way the bar's nearest point moved (away from the
// bar's middle when it did not move). None without bones.
std::optional<RagdollShot> ShotFromBar(const BarSweep& bar, std::span<const engine::Vector3> bones, float impulse);

}  // namespace devserver::world
