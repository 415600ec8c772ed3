#pragma once
// Something an interface draws on its canvas: a colour and whether pointer rays stop on it. Graphics are
// drawn in hierarchy order under their canvas, so later ones lie on top.

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
  VANTREL_TYPE(Graphic, Behaviour)

 public:
  const Color& color() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }

  // The nearest canvas above (or on) this object, or null.
  Canvas* canvas() const;
  RectTransform* rectTransform() const;
  // The rectangle on the screen in pixels; empty without a rectangle under a screen-space canvas.
  Rect screenRect() const;
  // True when a pointer at `screenPosition` stops on this graphic: shown, a ray target and inside it.
  virtual bool Raycast(const Vector2& screenPosition) const;

 protected:
  Graphic() = default;

 private:
  Color color_ = Color::white();
  bool raycastTarget_ = true;
};

}  // namespace engine
