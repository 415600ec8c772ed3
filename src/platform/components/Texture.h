#pragma once
// Textures as data: a name and a size in pixels. Nothing is drawn, so there are no pixels.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/components/Asset.h"

namespace engine {

class Texture : public Asset {
  VANTREL_TYPE(Texture, Object)

 public:
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 protected:
  Texture(std::string name, int32_t width, int32_t height) : Asset(std::move(name)), width_(width), height_(height) {}

 private:
  int32_t width_;
  int32_t height_;
};

class Texture2D final : public Texture {
  VANTREL_TYPE(Texture2D, Texture)

 public:
  static std::shared_ptr<Texture2D> Create(std::string name, int32_t width, int32_t height);

 private:
  Texture2D(std::string name, int32_t width, int32_t height) : Texture(std::move(name), width, height) {}
};

}  // namespace engine
