#pragma once
// A material as data: a shader name and named colour and texture properties. The main colour and main
// texture are the "_Color" and "_MainTex" properties, as shaders name them.

#include <map>
#include <memory>
#include <string>

#include "platform/components/Asset.h"
#include "platform/components/Texture.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

namespace engine {

class Material final : public Asset {
  VANTREL_TYPE(Material, Object)

 public:
  static constexpr const char* kColor = "_Color";
  static constexpr const char* kMainTexture = "_MainTex";

  static std::shared_ptr<Material> Create(std::string name = "New Material", std::string shaderName = "Standard");
  // A copy of every property of `source`, under the same name.
  static std::shared_ptr<Material> Create(const Material& source);

  const std::string& shaderName() const { return shaderName_; }
  void SetShaderName(std::string name) { shaderName_ = std::move(name); }

  Color color() const { return GetColor(kColor); }
  void SetColor(const Color& value) { SetColor(kColor, value); }
  Texture* mainTexture() const { return GetTexture(kMainTexture); }
  void SetMainTexture(Texture* texture) { SetTexture(kMainTexture, texture); }
  Vector2 mainTextureOffset() const { return GetTextureOffset(kMainTexture); }
  void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset(kMainTexture, offset); }
  Vector2 mainTextureScale() const { return GetTextureScale(kMainTexture); }
  void SetMainTextureScale(const Vector2& scale) { SetTextureScale(kMainTexture, scale); }

  // Named properties. A colour never set reads as clear, except "_Color", which starts white; a texture
  // slot never set holds none, with offset (0, 0) and scale (1, 1).
  Color GetColor(const std::string& name) const;
  void SetColor(const std::string& name, const Color& value);
  Texture* GetTexture(const std::string& name) const;
  void SetTexture(const std::string& name, Texture* texture);
  Vector2 GetTextureOffset(const std::string& name) const;
  void SetTextureOffset(const std::string& name, const Vector2& offset);
  Vector2 GetTextureScale(const std::string& name) const;
  void SetTextureScale(const std::string& name, const Vector2& scale);
  bool HasProperty(const std::string& name) const;

 private:
  struct TextureSlot {
    std::shared_ptr<Texture> texture;
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};
  };

  Material(std::string name, std::string shaderName);
  const TextureSlot* FindSlot(const std::string& name) const;

  std::string shaderName_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, TextureSlot, std::less<>> textures_;
};

}  // namespace engine
