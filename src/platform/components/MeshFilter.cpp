/*
 * Holds one mesh and swaps it for a private copy when mesh() is called.
 */
#include "platform/components/MeshFilter.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

MeshFilter::MeshFilter() : sharedMesh_(Mesh::Create()) {}

void MeshFilter::SetSharedMesh(Mesh* mesh) {
  sharedMesh_ = ShareAsset(mesh);
  // Giving back the filter's own copy keeps it; another mesh makes the next mesh() call copy
  // again.
  if (mesh != instance_) instance_ = nullptr;
}

Mesh* MeshFilter::mesh() {
  if (!instance_ || instance_ != sharedMesh_.get()) {
    sharedMesh_ = sharedMesh_ ? Mesh::Create(*sharedMesh_) : Mesh::Create();
    instance_ = sharedMesh_.get();
  }
  return instance_;
}

VANTREL_REFLECT(MeshFilter) {
  type.Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh);
  type.Property("mesh", &MeshFilter::mesh);
}

}  // namespace engine
