/*
 * Keeps materials in slots, with a parallel list noting which slot holds a copy made by this
 * renderer. The shared accessors return slots as they are, while material() and materials() go
 * through InstanceAt, which replaces a foreign material with a copy. Both lists must keep the same
 * length, since one index serves both.
 */
#include "platform/components/Renderer.h"

#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {

Renderer::Renderer() : materials_{Material::Create("Default-Material")}, instances_{nullptr} {}

Bounds Renderer::bounds() const {
  const Transform* t = transform();
  return t ? TransformBounds(t->localToWorldMatrix(), localBounds()) : localBounds();
}

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }

void Renderer::SetSharedMaterial(Material* material) {
  if (materials_.empty()) {
    materials_.resize(1);
    instances_.resize(1);
  }
  materials_.front() = ShareAsset(material);
  // Giving back the copy from this slot keeps it marked as own; another material clears the mark,
  // so material() copies again.
  if (material != instances_.front()) instances_.front() = nullptr;
}

Material* Renderer::InstanceAt(size_t slot) {
  std::shared_ptr<Material>& current = materials_[slot];
  // A slot that already holds its own copy is returned unchanged, so repeated calls give the same
  // material. Otherwise "Wood" becomes a copy named "Wood (Instance)", and an empty slot gets a
  // default material.
  if (!instances_[slot] || instances_[slot] != current.get()) {
    current = current ? Material::Create(*current) : Material::Create("Default-Material");
    current->SetName(current->name() + " (Instance)");
    instances_[slot] = current.get();
  }
  return current.get();
}

Material* Renderer::material() {
  // Creates the first slot in both lists, which InstanceAt(0) needs because it does not check its
  // index.
  if (materials_.empty()) SetSharedMaterial(nullptr);
  return InstanceAt(0);
}

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> list;
  for (const auto& m : materials_) list.push_back(m.get());
  return list;
}

// The new lists are built aside because the ownership test still reads the old one. With slots
// holding own copy A and shared B, passing B, A yields the marks null, A.
void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
  std::vector<std::shared_ptr<Material>> shared;
  std::vector<const Material*> instances;
  for (Material* m : materials) {
    shared.push_back(ShareAsset(m));
    // A copy this renderer made stays its own when it is given back in any slot.
    bool own = false;
    for (const Material* instance : instances_) own = own || (m && instance == m);
    instances.push_back(own ? m : nullptr);
  }
  materials_ = std::move(shared);
  instances_ = std::move(instances);
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> list;
  for (size_t i = 0; i < materials_.size(); ++i) list.push_back(InstanceAt(i));
  return list;
}

void Renderer::CopyTo(Component& clone) const {
  Component::CopyTo(clone);
  // The slots beyond the first are not reflected; the clone shares them, and makes its own copies when
  // it first asks for them.
  auto& target = static_cast<Renderer&>(clone);
  target.materials_ = materials_;
  // Carrying the marks over would make the clone take the original's copies for its own, and
  // editing its material() would change both renderers.
  target.instances_.assign(materials_.size(), nullptr);
}

VANTREL_REFLECT(Renderer) {
  type.Property("enabled", &Renderer::enabled, &Renderer::SetEnabled);
  type.Property("isVisible", &Renderer::isVisible);
  type.Property("isPartOfStaticBatch", &Renderer::isPartOfStaticBatch, &Renderer::SetIsPartOfStaticBatch);
  type.Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial);
  // Reading this property can replace the shared material with a copy; sharedMaterial reads
  // without that effect.
  type.Property("material", &Renderer::material);
}

}  // namespace engine
