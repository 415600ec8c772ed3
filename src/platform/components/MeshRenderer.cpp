/*
 * Takes its local box from the sibling MeshFilter on each call, so a changed mesh shows at once.
 */
#include "platform/components/MeshRenderer.h"

#include "platform/components/MeshFilter.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {

Bounds MeshRenderer::localBounds() const {
  // The object, the filter and its mesh may each be absent.
  const MeshFilter* filter = gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr;
  const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  return mesh ? mesh->bounds() : Bounds();
}

VANTREL_REFLECT(MeshRenderer) {}

}  // namespace engine
