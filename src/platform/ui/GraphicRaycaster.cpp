/*
 * Turns a screen point into hit records for the graphics of one canvas. Enabling and disabling
 * maintain a static list shared by the ray casters, and a caster's index in it becomes the render
 * order on its hits. Raycast then tests the graphics below its object and appends the hits to the
 * caller's list.
 */
#include "platform/ui/GraphicRaycaster.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace engine {

std::vector<GraphicRaycaster*> GraphicRaycaster::all_;

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

void GraphicRaycaster::OnEnable() {
  if (std::find(all_.begin(), all_.end(), this) == all_.end()) all_.push_back(this);
}

void GraphicRaycaster::OnDisable() { std::erase(all_, this); }

void GraphicRaycaster::Raycast(const Vector2& screenPosition, std::vector<RaycastResult>& results) const {
  Canvas* own = canvas();
  if (!own || !own->isActiveAndEnabled()) return;
  const auto renderOrder = static_cast<int>(std::find(all_.begin(), all_.end(), this) - all_.begin());
  // Children come after their parents, so the visit order is the draw order.
  const std::vector<Graphic*> graphics = gameObject()->GetComponentsInChildren<Graphic>();
  const size_t first = results.size();
  int depth = 0;
  for (Graphic* graphic : graphics) {
    if (graphic->canvas() != own) continue;
    // Numbered before the hit test, so a miss uses up a depth too: when the second of three
    // graphics misses, the hits carry 0 and 2.
    const int drawn = depth++;
    if (!graphic->Raycast(screenPosition)) continue;
    results.push_back({graphic->gameObject(), const_cast<GraphicRaycaster*>(this), own->sortingOrder(), renderOrder,
                       drawn, screenPosition});
  }
  // Reverses just the hits added by this call; entries already in the caller's list keep their
  // places.
  std::reverse(results.begin() + static_cast<std::ptrdiff_t>(first), results.end());
}

VANTREL_REFLECT(GraphicRaycaster) {}

}  // namespace engine
