#pragma once
// A picture on a canvas: the sprite it shows (by resource name, nothing is loaded until drawing exists),
// an optional material, and how much of it is filled (progress bars, cool-downs).

#include <memory>
#include <string>
#include <utility>

#include "platform/components/Material.h"
#include "platform/ui/Graphic.h"

namespace engine {

class Image final : public Graphic {
  VANTREL_TYPE(Image, Graphic)

 public:
  Image() = default;

  const std::string& sprite() const { return sprite_; }
  void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
  Material* material() const { return material_.get(); }
  void SetMaterial(Material* material) { material_ = ShareAsset(material); }
  // 0 (nothing shown) to 1 (all of it); values outside are clamped.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

 private:
  std::string sprite_;
  std::shared_ptr<Material> material_;
  float fillAmount_ = 1;
};

}  // namespace engine
