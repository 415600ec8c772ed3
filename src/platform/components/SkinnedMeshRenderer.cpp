/*
 * Works out the bounds of a skinned mesh. The local box is the explicit one if set, otherwise the
 * mesh's current box, and bounds() places it by the root bone or, without one, as the base
 * renderer does.
 */
#include "platform/components/SkinnedMeshRenderer.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

SkinnedMeshRenderer::SkinnedMeshRenderer() : sharedMesh_(Mesh::Create()) {}

Bounds SkinnedMeshRenderer::localBounds() const {
  if (localBounds_) return *localBounds_;
  return sharedMesh_ ? sharedMesh_->bounds() : Bounds();
}

Bounds SkinnedMeshRenderer::bounds() const {
  const Transform* bone = rootBone_.get();
  return bone ? TransformBounds(bone->localToWorldMatrix(), localBounds()) : Renderer::bounds();
}

// Starts from the effective box and stores the result as explicit. With a mesh box of size (2, 2,
// 2), setting only the centre fixes that size too, and later mesh changes no longer show.
void SkinnedMeshRenderer::SetLocalBoundsCenter(const Vector3& center) {
  Bounds b = localBounds();
  b.center = center;
  localBounds_ = b;
}

void SkinnedMeshRenderer::SetLocalBoundsSize(const Vector3& size) {
  Bounds b = localBounds();
  b.SetSize(size);
  localBounds_ = b;
}

// The clone must be a SkinnedMeshRenderer, as the cast is unchecked. An empty box is copied too,
// clearing any the clone holds.
void SkinnedMeshRenderer::CopyTo(Component& clone) const {
  Renderer::CopyTo(clone);
  // Whether the box was given or follows the mesh is not a property of its own.
  static_cast<SkinnedMeshRenderer&>(clone).localBounds_ = localBounds_;
}

VANTREL_REFLECT(SkinnedMeshRenderer) {
  type.Property("sharedMesh", &SkinnedMeshRenderer::sharedMesh, &SkinnedMeshRenderer::SetSharedMesh);
  type.Property("rootBone", &SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::SetRootBone);
  type.Property("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen,
                &SkinnedMeshRenderer::SetUpdateWhenOffscreen);
  type.Property("localBoundsCenter", &SkinnedMeshRenderer::localBoundsCenter,
                &SkinnedMeshRenderer::SetLocalBoundsCenter);
  type.Property("localBoundsSize", &SkinnedMeshRenderer::localBoundsSize, &SkinnedMeshRenderer::SetLocalBoundsSize);
}

}  // namespace engine
