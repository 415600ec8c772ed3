#pragma once
// Interface objects built in code for tests: rectangles placed by their bottom-left corner.

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Rect.h"
#include "platform/ui/RectTransform.h"

namespace test_support {

// An object with a rectangle placed by its bottom-left corner from the parent's bottom-left corner.
inline engine::GameObject* MakeBox(const std::string& name, engine::GameObject* parent, engine::Rect box) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->transform()->SetParent(parent->transform(), false);
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({0, 0});
  rect->SetPivot({0, 0});
  rect->SetAnchoredPosition(box.position());
  rect->SetSizeDelta(box.size());
  return object;
}

}  // namespace test_support
