#pragma once
// A continuous sinusoidal wobble of one object's local rotation, applied on top of the rotation it
// started with. Runs on the client alone; the server never moves it.

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class SquidWriggler : public engine::MonoBehaviour {
  VANTREL_TYPE(SquidWriggler, engine::MonoBehaviour)

 public:
  // Amplitude in degrees per axis.
  engine::Vector3 range{15, 15, 15};
  // Angular frequency per axis, radians per second.
  engine::Vector3 speed{1, 1, 1};
  // Phase per axis, radians.
  engine::Vector3 offset{0, 0, 0};
  // The local rotation at start.
  engine::Quaternion initialOrientation = engine::Quaternion::identity();

 protected:
  void Start() override;
  void Update() override;
};
