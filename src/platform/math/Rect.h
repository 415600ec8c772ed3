#pragma once
// 2D rectangle: position of the minimum corner and a size (screen and layout areas). A point on the
// maximum edges is outside. == is exact.

#include "platform/math/Vector2.h"

namespace engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x0, float y0, float width0, float height0) : x(x0), y(y0), width(width0), height(height0) {}
  constexpr Rect(const Vector2& position, const Vector2& size)
      : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect zero() { return {}; }
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  // Setting one edge keeps the opposite edge where it was.
  void SetXMin(float value) {
    const float oldMax = xMax();
    x = value;
    width = oldMax - x;
  }
  void SetYMin(float value) {
    const float oldMax = yMax();
    y = value;
    height = oldMax - y;
  }
  void SetXMax(float value) { width = value - x; }
  void SetYMax(float value) { height = value - y; }

  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }
  void SetPosition(const Vector2& p) {
    x = p.x;
    y = p.y;
  }
  void SetSize(const Vector2& s) {
    width = s.x;
    height = s.y;
  }
  // Moves the rectangle, keeping its size.
  void SetCenter(const Vector2& c) {
    x = c.x - width / 2.0f;
    y = c.y - height / 2.0f;
  }

  // Minimum edges inclusive, maximum edges exclusive. With allowInverse, negative sizes count as if
  // the corners were swapped.
  constexpr bool Contains(const Vector2& point, bool allowInverse = false) const {
    if (!allowInverse) {
      return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
    }
    const bool inX = (width < 0.0f && point.x <= xMin() && point.x > xMax()) ||
                     (width >= 0.0f && point.x >= xMin() && point.x < xMax());
    const bool inY = (height < 0.0f && point.y <= yMin() && point.y > yMax()) ||
                     (height >= 0.0f && point.y >= yMin() && point.y < yMax());
    return inX && inY;
  }
  // True when the interiors overlap (touching edges do not).
  constexpr bool Overlaps(const Rect& other, bool allowInverse = false) const {
    const Rect self = allowInverse ? OrderMinMax(*this) : *this;
    const Rect o = allowInverse ? OrderMinMax(other) : other;
    return o.xMax() > self.xMin() && o.xMin() < self.xMax() && o.yMax() > self.yMin() && o.yMin() < self.yMax();
  }

 private:
  static constexpr Rect OrderMinMax(Rect r) {
    if (r.width < 0.0f) {
      r.x += r.width;
      r.width = -r.width;
    }
    if (r.height < 0.0f) {
      r.y += r.height;
      r.height = -r.height;
    }
    return r;
  }
};

constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

}  // namespace engine
