#pragma once
// Lets pointer rays hit the graphics of the canvas on its object. The event system asks every shown ray
// caster, in the order they were shown.

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vector2.h"
#include "platform/ui/RaycastResult.h"

namespace engine {

class Canvas;

class GraphicRaycaster final : public Behaviour {
  VANTREL_TYPE(GraphicRaycaster, Behaviour)

 public:
  GraphicRaycaster() = default;

  // The shown ray casters, in the order they were shown.
  static const std::vector<GraphicRaycaster*>& all() { return all_; }
  static void ResetStatics() { all_.clear(); }

  Canvas* canvas() const;
  // Appends the ray-target graphics of this canvas (not of canvases nested in it) that contain the
  // point, topmost first.
  void Raycast(const Vector2& screenPosition, std::vector<RaycastResult>& results) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static std::vector<GraphicRaycaster*> all_;
};

}  // namespace engine
