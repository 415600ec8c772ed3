#pragma once
// Gives its object's renderer the mesh to draw. A new filter holds an empty mesh of its own, so content
// can describe the mesh inline.

#include <memory>

#include "platform/components/Mesh.h"
#include "platform/core/Component.h"

namespace engine {

class MeshFilter final : public Component {
  VANTREL_TYPE(MeshFilter, Component)

 public:
  MeshFilter();

  Mesh* sharedMesh() const { return sharedMesh_.get(); }
  void SetSharedMesh(Mesh* mesh);
  // This filter's own copy of the shared mesh, made on first access, so changing it changes no other
  // object.
  Mesh* mesh();
  void SetMesh(Mesh* mesh) { SetSharedMesh(mesh); }

 private:
  std::shared_ptr<Mesh> sharedMesh_;
  Mesh* instance_ = nullptr;  // the copy mesh() made, while it is the shared mesh
};

}  // namespace engine
