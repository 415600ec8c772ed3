#pragma once
// A free-look orbit rig: it sits on a surface of revolution around its follow target, made of three
// orbit rings (top, middle, bottom) and turned by two axes: X is the heading in degrees (wrapped), Y
// slides from the bottom ring (0) through the middle (0.5) to the top (1) (clamped). Each frame the
// axes take the per-frame change answered by an IInputAxisProvider on the same object; with
// recentering on, the heading returns to the target's own once the X input has rested long enough.
// The rig aims at its look-at target, or along its heading when it has none.

#include <array>

#include "platform/camera/AxisState.h"
#include "platform/camera/FreeLookSettings.h"
#include "platform/camera/VirtualCamera.h"

namespace engine {

class FreeLookCamera final : public VirtualCamera {
  VANTREL_TYPE(FreeLookCamera, VirtualCamera)

 public:
  enum OrbitIndex { TopRig = 0, MiddleRig = 1, BottomRig = 2 };

  FreeLookCamera() = default;

  AxisState& xAxis() { return xAxis_; }
  const AxisState& xAxis() const { return xAxis_; }
  void SetXAxis(const AxisState& axis) { xAxis_ = axis; }
  AxisState& yAxis() { return yAxis_; }
  const AxisState& yAxis() const { return yAxis_; }
  void SetYAxis(const AxisState& axis) { yAxis_ = axis; }
  RecenterSettings& recenterToTargetHeading() { return recenter_; }
  const RecenterSettings& recenterToTargetHeading() const { return recenter_; }
  void SetRecenterToTargetHeading(const RecenterSettings& settings) { recenter_ = settings; }
  Orbit& orbit(OrbitIndex index) { return orbits_[static_cast<size_t>(index)]; }
  const Orbit& orbit(OrbitIndex index) const { return orbits_[static_cast<size_t>(index)]; }
  void SetOrbit(OrbitIndex index, const Orbit& orbit) { orbits_[static_cast<size_t>(index)] = orbit; }

  // Offset from the follow target for the current axis values, in world space.
  Vector3 OrbitOffset() const;

 protected:
  CameraState ComputeState(float deltaTime) override;

 private:
  void ReadInput();
  void Recenter(float deltaTime);

  // Heading in degrees around the vertical, one full turn.
  AxisState xAxis_{0, -180, 180, true, 1};
  // Halfway up, on the middle ring.
  AxisState yAxis_{0.5f, 0, 1, false, 1};
  RecenterSettings recenter_;
  // A dome over the target: high and close, level and wide, low and close.
  std::array<Orbit, 3> orbits_{Orbit{4.5f, 2}, Orbit{2.5f, 4}, Orbit{0.5f, 2}};
  float inputIdleTime_ = 0;  // seconds since the heading axis last had input
  float recenterVelocity_ = 0;
};

}  // namespace engine
