#pragma once
// Mesh geometry as far as the game reads it: the vertices and their local bounding box. Content that has
// no vertices gives the box directly.

#include <memory>
#include <string>
#include <vector>

#include "platform/components/Asset.h"
#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"

namespace engine {

class Mesh final : public Asset {
  VANTREL_TYPE(Mesh, Object)

 public:
  static std::shared_ptr<Mesh> Create(std::string name = "");
  // A copy of the geometry, under the same name.
  static std::shared_ptr<Mesh> Create(const Mesh& source);

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
  Vector3 boundsCenter() const { return bounds_.center; }
  void SetBoundsCenter(const Vector3& center) { bounds_.center = center; }
  Vector3 boundsSize() const { return bounds_.size(); }
  void SetBoundsSize(const Vector3& size) { bounds_.SetSize(size); }

  const std::vector<Vector3>& vertices() const { return vertices_; }
  // Also recalculates the bounds, as the engine does when vertices are assigned.
  void SetVertices(std::vector<Vector3> vertices);
  int32_t vertexCount() const { return static_cast<int32_t>(vertices_.size()); }
  // The smallest box around the vertices; an empty box at the origin without vertices.
  void RecalculateBounds();

 private:
  explicit Mesh(std::string name) : Asset(std::move(name)) {}

  std::vector<Vector3> vertices_;
  Bounds bounds_;
};

}  // namespace engine
