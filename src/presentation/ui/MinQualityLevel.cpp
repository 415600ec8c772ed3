/*
 * Compares the quality level with the minimum in Awake: with the default of 3, level 2 hides the
 * object and level 3 shows it.
 */
#include "presentation/ui/MinQualityLevel.h"

#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/QualitySettings.h"

void MinQualityLevel::Awake() {
  gameObject()->SetActive(engine::QualitySettings::GetQualityLevel() >= MinimumQualitySetting);
}

VANTREL_REFLECT(MinQualityLevel) { type.Field("MinimumQualitySetting", &MinQualityLevel::MinimumQualitySetting); }
