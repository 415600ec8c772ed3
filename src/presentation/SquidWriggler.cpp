/*
 * Wobbles an object by rebuilding its local rotation each frame from real time and the rotation
 * that Start saved. Nothing accumulates, so uneven frames cause no drift.
 */
#include "presentation/SquidWriggler.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"

VANTREL_REFLECT(SquidWriggler) {
  type.Field("range", &SquidWriggler::range);
  type.Field("speed", &SquidWriggler::speed);
  type.Field("offset", &SquidWriggler::offset);
  type.Field("initialOrientation", &SquidWriggler::initialOrientation);
}

void SquidWriggler::Start() { initialOrientation = transform()->localRotation(); }

void SquidWriggler::Update() {
  // Real time, so the wobble keeps going while the game's time scale is zero.
  const auto t = static_cast<float>(engine::Time::realtimeSinceStartup());
  // With range 15, speed 1 and offset 0 an axis reaches 15 degrees at t = 1.57 and is back at 0 at
  // t = 3.14.
  const engine::Vector3 angles{range.x * std::sin(speed.x * t + offset.x), range.y * std::sin(speed.y * t + offset.y),
                               range.z * std::sin(speed.z * t + offset.z)};
  transform()->SetLocalRotation(engine::Quaternion::Euler(angles) * initialOrientation);
}
