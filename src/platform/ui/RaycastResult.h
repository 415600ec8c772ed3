#pragma once
// One object a pointer ray hit on the interface, with what orders it among the other hits.

#include "platform/math/Vector2.h"

namespace engine {

class GameObject;
class GraphicRaycaster;

struct RaycastResult {
  GameObject* gameObject = nullptr;
  GraphicRaycaster* module = nullptr;  // the ray caster that found it
  int sortingOrder = 0;                // its canvas's sorting order
  int renderOrder = 0;                 // its canvas's place among the ray casters (later lies on top)
  int depth = 0;                       // draw order under its canvas (later lies on top)
  Vector2 screenPosition;
  bool isValid() const { return gameObject != nullptr; }
};

}  // namespace engine
