/*
 * Keeps a slider's value within its limits and reports changes. Each write to the value goes
 * through Set, which clamps, rounds, stores and then notifies; changes to the limits or to
 * whole-number mode pass the current value through it again.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/reflection/TypeBuilder.h"

namespace engine {

void Slider::SetMinValue(float value) {
  minValue_ = value;
  // With a range of 0 to 10 and a value of 3, raising the minimum to 5 moves the value to 5 and
  // tells the listeners.
  Set(value_, true);
}

void Slider::SetMaxValue(float value) {
  maxValue_ = value;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Set(value_, true);
}

void Slider::Set(float value, bool notify) {
  // The range may be given either way round.
  value = std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  if (wholeNumbers_) value = std::round(value);
  // Compared after clamping and rounding, so asking for 1.4 in whole-number mode at value 1
  // notifies nobody.
  if (value == value_) return;
  value_ = value;
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero below.
  if (maxValue_ == minValue_) return 0;
  return (value_ - minValue_) / (maxValue_ - minValue_);
}

// Also works for a reversed range: from 10 to 0, the fraction 0.25 gives 7.5, which reads back as
// 0.25.
void Slider::SetNormalizedValue(float fraction) { SetValue(minValue_ + (maxValue_ - minValue_) * fraction); }

VANTREL_REFLECT(Slider) {
  type.Event("onValueChanged", &Slider::onValueChanged);
  type.Property("minValue", &Slider::minValue, &Slider::SetMinValue);
  type.Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue);
  type.Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers);
  type.Property("value", &Slider::value, &Slider::SetValue);
  type.Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue);
  type.Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
}

}  // namespace engine
