#pragma once
// Builds interface rectangles for layout tests and reads back where layout put them.

#include <ostream>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Rect.h"
#include "platform/ui/RectTransform.h"

namespace ui_test {

// A child's rectangle as insets from its parent's top-left corner.
struct Placement {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

inline bool Near(float a, float b) { return a - b < 1e-3f && b - a < 1e-3f; }

inline bool operator==(const Placement& a, const Placement& b) {
  return Near(a.left, b.left) && Near(a.top, b.top) && Near(a.width, b.width) && Near(a.height, b.height);
}

inline std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << "{left " << p.left << ", top " << p.top << ", " << p.width << " x " << p.height << "}";
}

inline Placement PlacementOf(const engine::RectTransform& rect) {
  const engine::Rect own = rect.rectInParent();
  const engine::Rect outer = rect.parentRect() ? rect.parentRect()->rect() : engine::Rect();
  return {own.x - outer.x, outer.yMax() - own.yMax(), own.width, own.height};
}

// A new object with a rectangle of `size`, under `parent` when given.
inline engine::RectTransform* MakeRect(const std::string& name, engine::Vector2 size,
                                       engine::RectTransform* parent = nullptr) {
  engine::GameObject* object = engine::GameObject::Create(name);
  if (parent) object->transform()->SetParent(parent->transform(), false);
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->SetSizeDelta(size);
  return rect;
}

}  // namespace ui_test
