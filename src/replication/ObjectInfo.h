#pragma once
// What culling, priority and scaling need to know about one moving object, fixed at registration.

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

struct ObjectInfo {
  engine::Ref<engine::GameObject> obj;
  // Bounding radius in world units, at least 1 once built from an object.
  float radius = 0;
  // The local scale was (1, 1, 1) at the first registration, so replicated scale may be applied.
  bool allowScale = false;

  ObjectInfo() = default;
  // Restores (or records) the object's first local scale, then measures its radius from its meshes,
  // else its renderers, else 1.
  explicit ObjectInfo(engine::GameObject* obj);
};
