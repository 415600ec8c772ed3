/*
 * Applies per-frame input to an axis value and keeps the value in range, by wrapping or by
 * clamping.
 */
#include "platform/camera/AxisState.h"

#include "platform/math/Mathf.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {

void AxisState::Feed(float input) {
  inputAxisValue = input;
  value += input * speed;
  Normalize();
}

void AxisState::Normalize() {
  if (wrap && maxValue > minValue) {
    // In the range -180 to 180, a value of 190 gives Repeat(370, 360) = 10 and so becomes -170.
    value = minValue + Mathf::Repeat(value - minValue, maxValue - minValue);
    if (value >= maxValue) value = minValue;  // rounding can land exactly on the open end
  } else {
    // With maxValue below minValue the range collapses to minValue.
    value = Mathf::Clamp(value, minValue, Mathf::Max(minValue, maxValue));
  }
}

VANTREL_REFLECT(AxisState) {
  type.Field("value", &AxisState::value);
  type.Field("speed", &AxisState::speed);
  type.Field("minValue", &AxisState::minValue);
  type.Field("maxValue", &AxisState::maxValue);
  type.Field("wrap", &AxisState::wrap);
  type.ReadOnlyField("inputAxisValue", &AxisState::inputAxisValue);
}

}  // namespace engine
