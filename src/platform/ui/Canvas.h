#pragma once
// The top of an interface: the rectangles below it are laid out in its units and shown on the screen.
// A root canvas in an overlay mode covers the whole screen (engine::Screen): its rectangle is the screen
// size divided by scaleFactor, so content written for a small screen grows with the scale. Rotations and
// scales of the transforms below a canvas are not applied to rectangles. A world-space canvas has no
// place on the screen until a camera draws it, so it has no screen rectangles yet.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Rect.h"
#include "platform/reflection/TypeOf.h"

namespace engine {

class RectTransform;

enum class RenderMode : int32_t {
  ScreenSpaceOverlay = 0,
  ScreenSpaceCamera = 1,
  WorldSpace = 2,
};
VANTREL_DECLARE_ENUM(RenderMode);

class Canvas final : public MonoBehaviour {
  VANTREL_TYPE(Canvas, MonoBehaviour)

 public:
  // Smallest scale accepted: a zero scale would make the canvas infinitely large.
  static constexpr float MinimumScaleFactor = 0.01f;

  Canvas() = default;

  RenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode) { renderMode_ = mode; }
  float scaleFactor() const { return scaleFactor_; }
  // Values below MinimumScaleFactor are raised to it.
  void SetScaleFactor(float scale);
  // Canvases with a higher order are drawn later, on top, and hit first by pointer rays.
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  // The outermost canvas this one is nested in (itself when it is at the top).
  Canvas* rootCanvas() const;
  bool isRootCanvas() const { return rootCanvas() == this; }
  // The screen area this canvas covers, in pixels; empty for a world-space canvas.
  Rect pixelRect() const;

  // Sizes a root overlay canvas's rectangle to the screen, so the layout below it fits the screen.
  void UpdateRect();

  // The rectangle on the screen in pixels (origin at the bottom-left, y up); empty when it is not under
  // a screen-space canvas through an unbroken chain of rectangles.
  static Rect ScreenRectOf(const RectTransform& rect);

 protected:
  void Awake() override;
  void OnEnable() override { UpdateRect(); }
  // Follows the screen when it turns or the window is resized.
  void Update() override { UpdateRect(); }

 private:
  bool coversScreen() const { return renderMode_ != RenderMode::WorldSpace; }

  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  float scaleFactor_ = 1;
  int sortingOrder_ = 0;
};

}  // namespace engine
