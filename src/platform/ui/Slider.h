#pragma once
// A slider: a value between minValue and maxValue, whole numbers only when wholeNumbers is set.

#include "platform/reflection/PersistentEvent.h"
#include "platform/ui/Selectable.h"

namespace engine {

class Slider final : public Selectable {
  VANTREL_TYPE(Slider, Selectable)

 public:
  Slider() = default;

  // Told the new value whenever it changes.
  PersistentEvent<float> onValueChanged;

  float minValue() const { return minValue_; }
  void SetMinValue(float value);
  float maxValue() const { return maxValue_; }
  void SetMaxValue(float value);
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetWholeNumbers(bool whole);

  float value() const { return value_; }
  // Clamped to the range (and rounded with wholeNumbers); tells the listeners when it changed.
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // The value as a fraction of the range (0 when the range is empty).
  float normalizedValue() const;
  void SetNormalizedValue(float fraction);

 private:
  void Set(float value, bool notify);

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace engine
