/*
 * Computes an orbiting camera's pose from two input axes, three rings and up to two targets. The
 * order in ComputeState matters: ReadInput leaves the frame's change in the axis, Recenter uses it
 * to tell whether the player is turning, and only then is the heading final for the position and
 * the aim. The reflection part at the end lets content edit the axes, rings and recentering
 * settings in place.
 */
#include "platform/camera/FreeLookCamera.h"

#include <cmath>

#include "platform/camera/IInputAxisProvider.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {

namespace {

// Below this horizontal length a direction has no heading (it points straight up or down).
constexpr float kMinHeadingLength = 0.00001f;

}  // namespace

// Blends two neighbouring rings, then turns the result by the heading. With the default rings, y
// 0.25 gives t 0.5 between bottom and middle: height 1.5, radius 3, so at heading 0 the offset is
// (0, 1.5, -3).
Vector3 FreeLookCamera::OrbitOffset() const {
  const float y = Mathf::Clamp01(yAxis_.value);
  const Orbit& top = orbits_[TopRig];
  const Orbit& middle = orbits_[MiddleRig];
  const Orbit& bottom = orbits_[BottomRig];
  float height = 0;
  float radius = 0;
  if (y <= 0.5f) {
    const float t = y * 2;
    height = Mathf::LerpUnclamped(bottom.height, middle.height, t);
    radius = Mathf::LerpUnclamped(bottom.radius, middle.radius, t);
  } else {
    const float t = (y - 0.5f) * 2;
    height = Mathf::LerpUnclamped(middle.height, top.height, t);
    radius = Mathf::LerpUnclamped(middle.radius, top.radius, t);
  }
  return Quaternion::Euler(0, xAxis_.value, 0) * Vector3{0, height, -radius};
}

CameraState FreeLookCamera::ComputeState(float deltaTime) {
  ReadInput();
  Recenter(deltaTime);

  CameraState state;
  state.lens = lens();
  const Transform* followTarget = follow();
  state.position = followTarget ? followTarget->position() + OrbitOffset() : transform()->position();
  const Transform* aimTarget = lookAt();
  const Vector3 aim = aimTarget ? aimTarget->position() - state.position : Vector3{};
  // A look-at target exactly at the rig's position gives no direction, so the heading is used
  // instead, or the present rotation when there is no follow target either.
  if (aimTarget && aim.sqrMagnitude() > 0)
    state.rotation = Quaternion::LookRotation(aim);
  else if (followTarget)
    state.rotation = Quaternion::Euler(0, xAxis_.value, 0);
  else
    state.rotation = transform()->rotation();
  return state;
}

// Without a provider the axes are still fed 0; otherwise the last change would stay in
// inputAxisValue and keep Recenter from starting.
void FreeLookCamera::ReadInput() {
  auto* provider = gameObject()->GetComponent<IInputAxisProvider>();
  xAxis_.Feed(provider ? provider->GetAxisValue(IInputAxisProvider::AxisX) : 0);
  yAxis_.Feed(provider ? provider->GetAxisValue(IInputAxisProvider::AxisY) : 0);
}

void FreeLookCamera::Recenter(float deltaTime) {
  // Any heading input restarts the wait and clears the damping velocity, so the next recentering
  // starts from rest. Input on the Y axis does not count.
  if (!recenter_.enabled || xAxis_.inputAxisValue != 0) {
    inputIdleTime_ = 0;
    recenterVelocity_ = 0;
    return;
  }
  inputIdleTime_ += deltaTime;
  if (inputIdleTime_ < recenter_.waitTime) return;
  const Transform* target = follow() ? follow() : lookAt();
  if (!target) return;
  const Vector3 forward = target->forward();
  // A target facing straight up or down has no heading to return to, so the current one is kept.
  if (std::sqrt(forward.x * forward.x + forward.z * forward.z) <= kMinHeadingLength) return;
  // The arguments are x then z, so facing +z is 0 degrees and +x is 90, matching the yaw used in
  // OrbitOffset.
  const float heading = std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
  if (recenter_.recenteringTime <= 0)
    xAxis_.value = heading;
  else
    xAxis_.value = Mathf::SmoothDampAngle(xAxis_.value, heading, recenterVelocity_, recenter_.recenteringTime,
                                          Mathf::Infinity, deltaTime);
  // Damping from 170 towards -170 can step past 180; with the default range, 181 wraps to -179.
  xAxis_.Normalize();
}

// The records are handed out as the rig's own so content edits them in place; writing one copies it.
namespace {

template <class Record>
void AddRecord(TypeBuilder<FreeLookCamera>& type, const char* name, Record& (FreeLookCamera::*record)()) {
  // The getter returns a pointer into the rig, so it is valid only while the rig lives. Writing
  // null leaves the record unchanged.
  type.Property(
      name, [record](FreeLookCamera& c) { return &(c.*record)(); },
      [record](FreeLookCamera& c, Record* v) {
        if (v) (c.*record)() = *v;
      });
}

void AddOrbit(TypeBuilder<FreeLookCamera>& type, const char* name, FreeLookCamera::OrbitIndex index) {
  type.Property(
      name, [index](FreeLookCamera& c) { return &c.orbit(index); },
      [index](FreeLookCamera& c, Orbit* v) {
        if (v) c.SetOrbit(index, *v);
      });
}

}  // namespace

VANTREL_REFLECT(FreeLookCamera) {
  AddRecord<AxisState>(type, "xAxis", &FreeLookCamera::xAxis);
  AddRecord<AxisState>(type, "yAxis", &FreeLookCamera::yAxis);
  AddRecord<RecenterSettings>(type, "recenterToTargetHeading", &FreeLookCamera::recenterToTargetHeading);
  AddOrbit(type, "topRig", FreeLookCamera::TopRig);
  AddOrbit(type, "middleRig", FreeLookCamera::MiddleRig);
  AddOrbit(type, "bottomRig", FreeLookCamera::BottomRig);
}

}  // namespace engine
