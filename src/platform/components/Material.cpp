/*
 * Stores a material's colours and texture slots in two maps keyed by property name. Reads go
 * through find and fall back to a default, so they never create a property; writes go through
 * operator[], which adds the name if it is absent. HasProperty therefore reports what was seeded
 * by the constructor, copied or written.
 */
#include "platform/components/Material.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

// Seeds both main properties, so a new material reads white and HasProperty is true for each, even
// though the texture slot is still empty.
Material::Material(std::string name, std::string shaderName)
    : Asset(std::move(name)), shaderName_(std::move(shaderName)) {
  colors_[kColor] = Color::white();
  textures_[kMainTexture] = {};
}

std::shared_ptr<Material> Material::Create(std::string name, std::string shaderName) {
  // The constructor is private, which rules out std::make_shared here.
  return std::shared_ptr<Material>(new Material(std::move(name), std::move(shaderName)));
}

// The maps replace the seeded entries. Slots are copied with their shared pointers, so both
// materials use the same textures, while later changes to a slot or colour affect only one of
// them.
std::shared_ptr<Material> Material::Create(const Material& source) {
  auto copy = Create(source.name(), source.shaderName_);
  copy->colors_ = source.colors_;
  copy->textures_ = source.textures_;
  return copy;
}

Color Material::GetColor(const std::string& name) const {
  auto found = colors_.find(name);
  return found == colors_.end() ? Color::clear() : found->second;
}

void Material::SetColor(const std::string& name, const Color& value) { colors_[name] = value; }

// Null means the name has no slot, and each getter then supplies its own default.
const Material::TextureSlot* Material::FindSlot(const std::string& name) const {
  auto found = textures_.find(name);
  return found == textures_.end() ? nullptr : &found->second;
}

Texture* Material::GetTexture(const std::string& name) const {
  const TextureSlot* slot = FindSlot(name);
  return slot ? slot->texture.get() : nullptr;
}

// Passing null for a new name still creates a slot, so HasProperty turns true while GetTexture
// stays null.
void Material::SetTexture(const std::string& name, Texture* texture) { textures_[name].texture = ShareAsset(texture); }

Vector2 Material::GetTextureOffset(const std::string& name) const {
  const TextureSlot* slot = FindSlot(name);
  return slot ? slot->offset : Vector2{0, 0};
}

// On a new name this creates a slot with no texture and scale (1, 1); only the offset differs from
// the defaults.
void Material::SetTextureOffset(const std::string& name, const Vector2& offset) { textures_[name].offset = offset; }

Vector2 Material::GetTextureScale(const std::string& name) const {
  const TextureSlot* slot = FindSlot(name);
  // Must match the default scale in TextureSlot, so that a missing slot and a fresh one read
  // alike.
  return slot ? slot->scale : Vector2{1, 1};
}

void Material::SetTextureScale(const std::string& name, const Vector2& scale) { textures_[name].scale = scale; }

bool Material::HasProperty(const std::string& name) const { return colors_.contains(name) || textures_.contains(name); }

VANTREL_REFLECT(Material) {
  type.Property("shaderName", &Material::shaderName, &Material::SetShaderName);
  // The cast picks the one-argument overload, which writes the main colour; the named overload is
  // registered as a method below.
  type.Property("color", &Material::color, static_cast<void (Material::*)(const Color&)>(&Material::SetColor));
  type.Property("mainTexture", &Material::mainTexture, &Material::SetMainTexture);
  type.Property("mainTextureOffset", &Material::mainTextureOffset, &Material::SetMainTextureOffset);
  type.Property("mainTextureScale", &Material::mainTextureScale, &Material::SetMainTextureScale);
  type.Method("GetColor", static_cast<Color (Material::*)(const std::string&) const>(&Material::GetColor));
  type.Method("SetColor", static_cast<void (Material::*)(const std::string&, const Color&)>(&Material::SetColor));
  type.Method("GetTexture", &Material::GetTexture);
  type.Method("SetTexture", &Material::SetTexture);
  type.Method("GetTextureOffset", &Material::GetTextureOffset);
  type.Method("SetTextureOffset", &Material::SetTextureOffset);
  type.Method("GetTextureScale", &Material::GetTextureScale);
  type.Method("SetTextureScale", &Material::SetTextureScale);
  type.Method("HasProperty", &Material::HasProperty);
}

}  // namespace engine
