#pragma once
// The interpolation state of one moving object: the last two received positions and rotations, a
// velocity, a rotation rate and a scale rate, each stamped with the server frame it arrived in. The state
// packet feeds samples in; once per client frame the object is evaluated at the client clock, which lies
// a little behind the newest sample, so the result is normally an interpolation and becomes an
// extrapolation when data is missing.

#include <cstdint>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class PredictPosRotScale {
 public:
  // Far enough in the past that the first entry always starts a new track.
  int32_t currentFrame = -26;
  // The latest entry starts a new track: no rates are derived from it.
  bool firstFrame = true;
  // The object's identity changed: jump to the next position instead of gliding there.
  bool replaced = false;
  int32_t lastPosFrame = 0;
  int32_t lastRotFrame = 0;
  int32_t lastScaleFrame = 0;
  engine::Vector3 posA;
  engine::Vector3 posB;
  // World units per second.
  engine::Vector3 vel;
  engine::Quaternion rotA{0, 0, 0, 0};
  engine::Quaternion rotB{0, 0, 0, 0};
  // 1 / seconds between rotA and rotB; 0 while the object is not turning.
  float ooSlerpTime = 0;
  float slerpOffset = 0;
  float lastScale = 0;
  // Scale change per second.
  float scaleVel = 0;
  // Fade-in / fade-out factor of the horizontal scale.
  float appearTransition = 1;

  // q_order of NewRot: x, y, z are the vector part and w >= 0 is rebuilt.
  static constexpr int kRebuildW = 3;
  // q_order of NewRot: the y slot is rebuilt (x, z and w were sent, w in y's place).
  static constexpr int kRebuildY = 1;

  // Starts the entry of server frame `frameCount`.
  void NewFrame(int32_t frameCount);
  void NewPos(float x, float y, float z);
  // x, y, z are the three components sent; q_order is the slot (0 x, 1 y, 2 z, 3 w) of the rebuilt
  // one, which is negated when q_neg.
  void NewRot(float x, float y, float z, int q_order, bool q_neg);
  void NewScale(float s);

  // Evaluated dt seconds after server frame `frameCount`.
  engine::Vector3 PredictPosition(int32_t frameCount, float dt) const;
  engine::Quaternion PredictRotation(int32_t frameCount, float dt) const;
  // Within [0, 16]; NaN becomes 16.
  float PredictScale(int32_t frameCount, float dt) const;

  // The next entry starts a new track and nothing moves until then.
  void StopInterpolating();
};
