/*
 * Sizes root canvases to the screen and turns rectangles below them into screen pixels. Dividing
 * the screen size by the scale factor gives the root's rectangle in layout units, and ScreenRectOf
 * multiplies by the same factor to get back to pixels. It refreshes the root first, so its answer
 * does not wait for the next Update. A nested canvas follows the render mode and scale of the
 * outermost one.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Screen.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Stores the factor without resizing; the rectangle follows at the next UpdateRect.
void Canvas::SetScaleFactor(float scale) { scaleFactor_ = std::max(scale, MinimumScaleFactor); }

Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  // The climb goes on after a match, so with three nested canvases the top one wins.
  for (GameObject* go = gameObject() ? gameObject()->parentObject() : nullptr; go; go = go->parentObject())
    if (const Canvas* outer = go->GetComponent<Canvas>()) root = outer;
  return const_cast<Canvas*>(root);
}

Rect Canvas::pixelRect() const {
  const Canvas* root = rootCanvas();
  // The root's render mode decides here; a nested canvas's own mode is not consulted.
  if (!root->coversScreen()) return {};
  if (root != this) return ScreenRectOf(*GetComponent<RectTransform>());
  return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::Awake() {
  // Everything below a canvas is measured from its rectangle, so a canvas always has one.
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
  UpdateRect();
}

void Canvas::UpdateRect() {
  if (!gameObject() || !isRootCanvas() || !coversScreen()) return;
  // A 1920x1080 screen at scale 2 gives a rectangle of 960x540 units.
  if (auto* rect = GetComponent<RectTransform>())
    rect->SetSizeDelta(Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) /
                       scaleFactor_);
}

Rect Canvas::ScreenRectOf(const RectTransform& rect) {
  if (!rect.gameObject()) return {};
  Canvas* canvas = rect.gameObject()->GetComponentInParent<Canvas>();
  if (!canvas) return {};
  Canvas* root = canvas->rootCanvas();
  if (!root->coversScreen()) return {};
  root->UpdateRect();
  const auto* top = root->GetComponent<RectTransform>();
  if (!top) return {};

  // Walk up from the rectangle to the canvas, adding up where each pivot sits in its parent's pivot frame.
  Vector2 pivotPoint = Vector2::zero();
  const RectTransform* current = &rect;
  while (current != top) {
    const RectTransform* parent = current->parentRect();
    if (!parent) return {};
    // Both positions are the same corner, seen from the parent's pivot and from its own. A corner
    // at 10 in the parent and at -50 from its own pivot puts that pivot at 60.
    pivotPoint += current->rectInParent().position() - current->rect().position();
    current = parent;
  }
  const Rect screen = top->rect();  // the root canvas's pivot sits at its pivot fraction of the screen
  // Subtracting the canvas's corner moves the origin to the bottom-left of the screen. On an
  // 800-unit-wide canvas with a centred pivot, that corner is -400, so a pivot at 60 and an own
  // corner at -50 give 400 + 60 - 50 = 410 units, or 820 pixels at scale 2.
  const Vector2 origin = -screen.position() + pivotPoint + rect.rect().position();
  const float scale = root->scaleFactor();
  return {origin * scale, rect.rect().size() * scale};
}

VANTREL_DEFINE_ENUM(RenderMode, {"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2})

VANTREL_REFLECT(Canvas) {
  type.Property("renderMode", &Canvas::renderMode, &Canvas::SetRenderMode);
  type.Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor);
  type.Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder);
  type.Property("isRootCanvas", &Canvas::isRootCanvas);
}

}  // namespace engine
