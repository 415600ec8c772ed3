#pragma once
// Small scene utilities used across the client: a child search by name that goes deeper than the
// engine's, and circles and polylines drawn with an object's line renderer in its own space.

#include <span>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

class GameObjectExtension {
 public:
  GameObjectExtension() = delete;

  // The engine's direct lookup (a name or a "/" path) first, then each child in order, depth first,
  // with the same rule; the first hit, or none.
  static engine::Transform* FindChildObjectByName(const engine::Transform* parent, const std::string& name);

  // A circle in the container's local horizontal plane, starting and ending at (0, 0, radius).
  static void DrawCircle(engine::GameObject* container, float radius, float lineWidth, const engine::Color& color);
  // The points in order, in the container's local space.
  static void DrawLine(engine::GameObject* container, std::span<const engine::Vector3> points, float lineWidth,
                       const engine::Color& color);
};
