#pragma once
// Shows its object only at a graphics quality level of at least MinimumQualitySetting, decided once when
// the object is created.

#include <cstdint>

#include "platform/core/Component.h"

class MinQualityLevel : public engine::MonoBehaviour {
  VANTREL_TYPE(MinQualityLevel, engine::MonoBehaviour)

 public:
  int32_t MinimumQualitySetting = 3;

 protected:
  void Awake() override;
};
