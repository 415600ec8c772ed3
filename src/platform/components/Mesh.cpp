/*
 * Holds vertices with a cached box that is refreshed by SetVertices or RecalculateBounds, and
 * copies both for a new mesh.
 */
#include "platform/components/Mesh.h"

#include "platform/reflection/TypeBuilder.h"

namespace engine {

std::shared_ptr<Mesh> Mesh::Create(std::string name) { return std::shared_ptr<Mesh>(new Mesh(std::move(name))); }

std::shared_ptr<Mesh> Mesh::Create(const Mesh& source) {
  auto copy = Create(source.name());
  copy->vertices_ = source.vertices_;
  copy->bounds_ = source.bounds_;
  return copy;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  RecalculateBounds();
}

// Without vertices this discards a box that was set directly. Otherwise the box grows from the
// first vertex: (1, 1, 1) and (3, 1, 1) give centre (2, 1, 1), size (2, 0, 0).
void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  bounds_ = Bounds(vertices_.front(), Vector3{0, 0, 0});
  for (const Vector3& v : vertices_) bounds_.Encapsulate(v);
}

VANTREL_REFLECT(Mesh) {
  type.Property("boundsCenter", &Mesh::boundsCenter, &Mesh::SetBoundsCenter);
  type.Property("boundsSize", &Mesh::boundsSize, &Mesh::SetBoundsSize);
  type.Property("vertexCount", &Mesh::vertexCount);
  type.Method("RecalculateBounds", &Mesh::RecalculateBounds);
}

}  // namespace engine
