/*
 * Creates shared 2D textures and reflects their size through getters alone.
 */
#include "platform/components/Texture.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

std::shared_ptr<Texture2D> Texture2D::Create(std::string name, int32_t width, int32_t height) {
  // The constructor is private, which std::make_shared could not call.
  return std::shared_ptr<Texture2D>(new Texture2D(std::move(name), width, height));
}

VANTREL_REFLECT(Texture) {
  type.Property("width", &Texture::width);
  type.Property("height", &Texture::height);
}

VANTREL_REFLECT(Texture2D) {}

}  // namespace engine
