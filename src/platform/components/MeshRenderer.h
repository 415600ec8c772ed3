#pragma once
// Draws the mesh of its object's MeshFilter.

#include "platform/components/Renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
  VANTREL_TYPE(MeshRenderer, Renderer)

 public:
  MeshRenderer() = default;
  // The shared mesh's bounds of the object's MeshFilter; empty without one.
  Bounds localBounds() const override;
};

}  // namespace engine
