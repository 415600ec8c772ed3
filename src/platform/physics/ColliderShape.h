#pragma once
// How a collider becomes a shape of the physics world: its kind and sizes with the transform's scale
// applied, and where it sits relative to the body that carries it.

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <memory>
#include <optional>

#include "platform/physics/BulletMath.h"

namespace engine {

class Collider;
class Transform;

// Which collider class it is, found once: the world looks at every collider every step.
enum class ColliderKind { Box, Sphere, Capsule, Controller, Mesh };
ColliderKind KindOf(const Collider& collider);

struct ShapeSpec {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  // Box: half extents. Sphere: radius in x. Capsule: radius in x, height end to end in y.
  btVector3 size{0, 0, 0};
  // A capsule's long axis in its own frame: 0 x, 1 y, 2 z.
  int axis = 1;

  bool operator==(const ShapeSpec&) const = default;
  float Volume() const;
};

// Nothing for a collider that gives no solid (a mesh collider, a size that is zero or not a number).
std::optional<ShapeSpec> DescribeShape(const Collider& collider, ColliderKind kind);
std::unique_ptr<btCollisionShape> BuildShape(const ShapeSpec& spec);
// The shape's pose relative to `body`, the unscaled frame of the transform that carries it; in the world
// when `body` is null.
Pose ShapePlacement(const Collider& collider, ColliderKind kind, const Transform* body);

}  // namespace engine
