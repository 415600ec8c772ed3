#pragma once
// Draws a mesh deformed by bones; it holds its mesh itself, a new renderer an empty one of its own so
// content can describe the mesh inline. The mesh and its box are in the root bone's space, so the skin
// follows the root bone wherever it goes (its own object's space without one). Without animation the box
// is the mesh's until content or code gives another.

#include <memory>
#include <optional>

#include "platform/components/Mesh.h"
#include "platform/components/Renderer.h"
#include "platform/core/Transform.h"

namespace engine {

class SkinnedMeshRenderer final : public Renderer {
  VANTREL_TYPE(SkinnedMeshRenderer, Renderer)

 public:
  SkinnedMeshRenderer();

  Mesh* sharedMesh() const { return sharedMesh_.get(); }
  void SetSharedMesh(Mesh* mesh) { sharedMesh_ = ShareAsset(mesh); }
  Transform* rootBone() const { return rootBone_.get(); }
  void SetRootBone(Transform* bone) { rootBone_ = bone; }
  bool updateWhenOffscreen() const { return updateWhenOffscreen_; }
  void SetUpdateWhenOffscreen(bool update) { updateWhenOffscreen_ = update; }

  // The box set with SetLocalBounds, else the mesh's; empty without either.
  Bounds localBounds() const override;
  // The local box placed by the root bone.
  Bounds bounds() const override;
  void SetLocalBounds(const Bounds& bounds) { localBounds_ = bounds; }
  Vector3 localBoundsCenter() const { return localBounds().center; }
  void SetLocalBoundsCenter(const Vector3& center);
  Vector3 localBoundsSize() const { return localBounds().size(); }
  void SetLocalBoundsSize(const Vector3& size);

  void CopyTo(Component& clone) const override;

 private:
  std::shared_ptr<Mesh> sharedMesh_;
  Ref<Transform> rootBone_;
  bool updateWhenOffscreen_ = false;
  std::optional<Bounds> localBounds_;
};

}  // namespace engine
