#pragma once
// One orbit axis of a camera: its value, the range it lives in (wrapped, as for a heading in degrees, or
// clamped, as for a height between orbits) and the gain applied to the per-frame change it is fed.

#include "platform/reflection/Reflected.h"

namespace engine {

struct AxisState final : Reflected {
  VANTREL_TYPE(AxisState, Reflected)

 public:
  AxisState() = default;
  AxisState(float value0, float minValue0, float maxValue0, bool wrap0, float speed0)
      : value(value0), speed(speed0), minValue(minValue0), maxValue(maxValue0), wrap(wrap0) {}

  float value = 0;
  // Gain on the input: the value changes by input × speed in the frame the input is read.
  float speed = 1;
  float minValue = 0;
  float maxValue = 1;
  bool wrap = false;
  // The change last fed, before the gain; zero when nothing turned the axis this frame.
  float inputAxisValue = 0;

  // Takes this frame's input and applies it.
  void Feed(float input);
  // Brings the value back into range: wraps when asked and the range is not empty, else clamps.
  void Normalize();
};

}  // namespace engine
