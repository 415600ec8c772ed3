/*
 * Clamps an image's fill amount and exposes its properties to reflection.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/reflection/TypeBuilder.h"

namespace engine {

// An amount of 1.3 is stored as 1, and -0.2 as 0.
void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

VANTREL_REFLECT(Image) {
  type.Property("sprite", &Image::sprite, &Image::SetSprite);
  type.Property("material", &Image::material, &Image::SetMaterial);
  type.Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
}

}  // namespace engine
