#pragma once
// What draws an object, as data: its materials, its bounds and its visibility flags. Renderers have their
// own enabled flag although they are not behaviours (no enable hooks run for them).

#include <memory>
#include <vector>

#include "platform/components/Material.h"
#include "platform/components/WorldBounds.h"
#include "platform/core/Component.h"
#include "platform/math/Bounds.h"

namespace engine {

class Renderer : public Component {
  VANTREL_TYPE(Renderer, Component)

 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // The box in the object's own space; empty at the origin when there is nothing to draw.
  virtual Bounds localBounds() const = 0;
  // The world-space box around the local box as the transform places it.
  virtual Bounds bounds() const;

  // Set by whoever decides what the camera sees; nothing is drawn here.
  bool isVisible() const { return isVisible_; }
  void SetIsVisible(bool visible) { isVisible_ = visible; }
  // Combined into a static batch: the geometry no longer follows the transform.
  bool isPartOfStaticBatch() const { return isPartOfStaticBatch_; }
  void SetIsPartOfStaticBatch(bool batched) { isPartOfStaticBatch_ = batched; }

  // The first material slot. A new renderer holds a default material of its own, so content can set its
  // fields inline.
  Material* sharedMaterial() const;
  void SetSharedMaterial(Material* material);
  // This renderer's own copy of the shared material, made on first access (named with " (Instance)"), so
  // changing it changes no other renderer.
  Material* material();
  void SetMaterial(Material* material) { SetSharedMaterial(material); }

  std::vector<Material*> sharedMaterials() const;
  void SetSharedMaterials(const std::vector<Material*>& materials);
  // Every slot as this renderer's own copy.
  std::vector<Material*> materials();

  void CopyTo(Component& clone) const override;

 protected:
  Renderer();

 private:
  Material* InstanceAt(size_t slot);

  bool enabled_ = true;
  bool isVisible_ = false;
  bool isPartOfStaticBatch_ = false;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<const Material*> instances_;  // per slot, the copy this renderer made, while still in the slot
};

}  // namespace engine
