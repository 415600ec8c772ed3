/*
 * Finds where a graphic lies on the screen and whether a pointer stops on it. Raycast checks the
 * flags first, which spares hidden or untargeted graphics the walk up to the root canvas.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace engine {

Canvas* Graphic::canvas() const { return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr; }

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Rect Graphic::screenRect() const {
  const RectTransform* rect = rectTransform();
  return rect ? Canvas::ScreenRectOf(*rect) : Rect();
}

bool Graphic::Raycast(const Vector2& screenPosition) const {
  if (!raycastTarget_ || !isActiveAndEnabled()) return false;
  // The whole rectangle counts whatever the colour, so a fully transparent graphic still stops the
  // pointer.
  return screenRect().Contains(screenPosition);
}

VANTREL_REFLECT(Graphic) {
  type.Property("color", &Graphic::color, &Graphic::SetColor);
  type.Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget);
}

}  // namespace engine
