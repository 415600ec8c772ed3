/*
 * Turns the frame-stamped samples of one object into a position, rotation and scale for a given
 * moment. An entry begins with NewFrame, which decides whether rates may be derived; the New
 * functions then store the sample, its frame and a rate per second. The Predict functions only
 * read that state and move on from the newest sample by the elapsed time, which may be negative.
 */
#include "replication/PredictPosRotScale.h"

#include <cmath>
#include <cstdint>

#include "platform/math/Mathf.h"
#include "replication/FrameNumbers.h"
#include "replication/Mathq.h"
#include "replication/SceneState.h"

namespace {

// Rotations closer than this (dot product) count as unchanged: slerping them would only add noise.
constexpr float UnchangedRotationDot = 0.999999f;
// Largest scale shown; also what a NaN scale becomes.
constexpr float MaxScale = 16.0f;

// Seconds from the sample of frame `sampleFrame` to dt after frame `frameCount`.
float TimeSince(int32_t frameCount, int32_t sampleFrame, float dt) {
  return SceneState::interframeTime * static_cast<float>(FrameSub(frameCount, sampleFrame)) + dt;
}

}  // namespace

void PredictPosRotScale::NewFrame(int32_t frameCount) {
  if (FrameSub(frameCount, currentFrame) <= SceneState::MaxFramesToInterpolate) {
    // A repeated or older frame number starts a new track too, as does the entry after
    // StopInterpolating; a repeated one would otherwise leave a frame gap of zero to divide by.
    firstFrame = !(currentFrame < frameCount && !replaced);
  } else {
    firstFrame = true;
  }
  if (firstFrame) {
    vel = engine::Vector3::zero();
    ooSlerpTime = 0;
    scaleVel = 0;
  }
  currentFrame = frameCount;
  replaced = false;
}

void PredictPosRotScale::NewPos(float x, float y, float z) {
  posA = posB;
  posB = engine::Vector3(x, y, z);
  if (firstFrame) {
    vel = engine::Vector3::zero();
  } else {
    // Moving 2 units in 4 frames at 20 frames per second gives 2 * 20 / 4 = 10 units per second.
    vel = (posB - posA) * SceneState::serverFrameRate / static_cast<float>(FrameSub(currentFrame, lastPosFrame));
  }
  lastPosFrame = currentFrame;
}

void PredictPosRotScale::NewRot(float x, float y, float z, int q_order, bool q_neg) {
  rotA = rotB;
  float w = Mathq::GetWFromXYZ(engine::Quaternion(x, y, z, 0));
  if (q_neg) w = -w;
  switch (q_order) {
    case 0: rotB = engine::Quaternion(w, y, z, x); break;
    case 1: rotB = engine::Quaternion(x, w, z, y); break;
    case 2: rotB = engine::Quaternion(x, y, w, z); break;
    default: rotB = engine::Quaternion(x, y, z, w); break;
  }
  if (firstFrame || engine::Quaternion::Dot(rotA, rotB) > UnchangedRotationDot) {
    ooSlerpTime = 0;
  } else {
    ooSlerpTime = SceneState::serverFrameRate / static_cast<float>(FrameSub(currentFrame, lastRotFrame));
  }
  lastRotFrame = currentFrame;
}

void PredictPosRotScale::NewScale(float s) {
  if (firstFrame) {
    scaleVel = 0;
  } else {
    scaleVel =
        (s - lastScale) * SceneState::serverFrameRate / static_cast<float>(FrameSub(currentFrame, lastScaleFrame));
  }
  lastScaleFrame = currentFrame;
  lastScale = s;
}

engine::Vector3 PredictPosRotScale::PredictPosition(int32_t frameCount, float dt) const {
  return posB + vel * TimeSince(frameCount, lastPosFrame, dt);
}

engine::Quaternion PredictPosRotScale::PredictRotation(int32_t frameCount, float dt) const {
  if (ooSlerpTime == 0) return rotB;
  // With samples 0.1 s apart ooSlerpTime is 10; if slerpOffset is 0, t is 0.5 at 0.05 s before the
  // newest sample, 1 at the sample and 1.5 at 0.05 s after it.
  const float t = ooSlerpTime * TimeSince(frameCount, lastRotFrame, dt) - slerpOffset + 1;
  return engine::Quaternion::SlerpUnclamped(rotA, rotB, t);
}

float PredictPosRotScale::PredictScale(int32_t frameCount, float dt) const {
  const float s =
      engine::Mathf::Clamp(lastScale + scaleVel * TimeSince(frameCount, lastScaleFrame, dt), 0.0f, MaxScale);
  return std::isnan(s) ? MaxScale : s;
}

void PredictPosRotScale::StopInterpolating() {
  firstFrame = true;
  // NewFrame recomputes firstFrame, so this flag is what carries the restart over to the next
  // entry.
  replaced = true;
  vel = engine::Vector3::zero();
  ooSlerpTime = 0;
  scaleVel = 0;
}
