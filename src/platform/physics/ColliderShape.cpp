/*
 * Turns collider components into convex shapes of the physics library in separate stages. KindOf
 * sorts a collider by class, and the later calls cast on that answer unchecked, so a kind must
 * come from the same collider. DescribeShape measures the collider into a plain value that can be
 * compared with an earlier one, BuildShape makes the library's object from that value, and
 * ShapePlacement finds the pose. Scale ends up in sizes and positions, since a Pose has no place
 * for it.
 */
#include "platform/physics/ColliderShape.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

#include "platform/components/CharacterController.h"
#include "platform/components/Collider.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"

namespace engine {
namespace {

// The library keeps a box's corners this far inside a skin; small boxes get a thinner skin so their
// solid part is never inside out.
constexpr float kBoxMarginShare = 0.25f;

// A negative scale mirrors the object, but its sizes must stay positive.
Vector3 AbsoluteScale(const Collider& collider) {
  const Vector3 s = collider.transform()->lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

float Component(const Vector3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The larger scale of the two axes across a capsule's length.
float RoundScale(const Vector3& s, int axis) {
  // The cross-section stays a circle under uneven scale, so the larger factor wins: scale (1, 2,
  // 3) with the length along y widens the radius by 3.
  return axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
}

// The axis must already be 0, 1 or 2; the helpers treat anything else as z.
ShapeSpec Capsule(float radius, float height, int axis, const Vector3& scale) {
  return {ShapeSpec::Kind::Capsule,
          btVector3(std::fabs(radius) * RoundScale(scale, axis), std::fabs(height) * Component(scale, axis), 0), axis};
}

Vector3 CenterOf(const Collider& collider, ColliderKind kind) {
  switch (kind) {
    case ColliderKind::Box: return static_cast<const BoxCollider&>(collider).center();
    case ColliderKind::Sphere: return static_cast<const SphereCollider&>(collider).center();
    case ColliderKind::Capsule: return static_cast<const CapsuleCollider&>(collider).center();
    case ColliderKind::Controller: return static_cast<const CharacterController&>(collider).center();
    case ColliderKind::Mesh: break;
  }
  return {0, 0, 0};
}

// Looks only at the components the kind uses, as the unused ones are left at 0 and would fail the
// test.
bool Solid(const btVector3& size, int dimensions) {
  for (int i = 0; i < dimensions; ++i)
    if (!std::isfinite(size[i]) || size[i] <= 0) return false;
  return true;
}

}  // namespace

// A class that matches none of the casts counts as Mesh and so gets no shape.
ColliderKind KindOf(const Collider& collider) {
  if (dynamic_cast<const BoxCollider*>(&collider)) return ColliderKind::Box;
  if (dynamic_cast<const SphereCollider*>(&collider)) return ColliderKind::Sphere;
  if (dynamic_cast<const CapsuleCollider*>(&collider)) return ColliderKind::Capsule;
  if (dynamic_cast<const CharacterController*>(&collider)) return ColliderKind::Controller;
  return ColliderKind::Mesh;
}

float ShapeSpec::Volume() const {
  const float pi = Mathf::PI;
  switch (kind) {
    // The sizes are half extents, and doubling all three gives the factor 8.
    case Kind::Box: return 8 * size.x() * size.y() * size.z();
    case Kind::Sphere: return 4.0f / 3 * pi * size.x() * size.x() * size.x();
    case Kind::Capsule: {
      const float r = size.x();
      // A cylinder plus the two caps, which make one sphere: radius 0.5 and height 2 give 0.785 +
      // 0.524 = 1.309. A height below the diameter counts as the bare sphere, just as BuildShape
      // makes it.
      return pi * r * r * std::max(size.y() - 2 * r, 0.0f) + 4.0f / 3 * pi * r * r * r;
    }
  }
  return 0;
}

std::optional<ShapeSpec> DescribeShape(const Collider& collider, ColliderKind kind) {
  const Vector3 s = AbsoluteScale(collider);
  std::optional<ShapeSpec> spec;
  switch (kind) {
    case ColliderKind::Box: {
      // Size (2, 1, 1) under scale (1, 3, 1) gives half extents (1, 1.5, 0.5).
      const Vector3 half = Vector3::Scale(static_cast<const BoxCollider&>(collider).size(), s) * 0.5f;
      spec = ShapeSpec{ShapeSpec::Kind::Box, btVector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)), 1};
      break;
    }
    case ColliderKind::Sphere: {
      const float radius = std::fabs(static_cast<const SphereCollider&>(collider).radius()) * std::max({s.x, s.y, s.z});
      spec = ShapeSpec{ShapeSpec::Kind::Sphere, btVector3(radius, 0, 0), 1};
      break;
    }
    case ColliderKind::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      spec = Capsule(capsule.radius(), capsule.height(), std::clamp(capsule.direction(), 0, 2), s);
      break;
    }
    case ColliderKind::Controller: {
      const auto& controller = static_cast<const CharacterController&>(collider);
      spec = Capsule(controller.radius(), controller.height(), 1, s);
      break;
    }
    case ColliderKind::Mesh: break;
  }
  if (!spec) return std::nullopt;
  const int dimensions = spec->kind == ShapeSpec::Kind::Box ? 3 : (spec->kind == ShapeSpec::Kind::Capsule ? 2 : 1);
  // Zero, infinite and NaN sizes stop here, so BuildShape receives only sizes it can use.
  if (!Solid(spec->size, dimensions)) return std::nullopt;
  return spec;
}

std::unique_ptr<btCollisionShape> BuildShape(const ShapeSpec& spec) {
  switch (spec.kind) {
    case ShapeSpec::Kind::Box: {
      auto box = std::make_unique<btBoxShape>(spec.size);
      const btScalar smallest = spec.size[spec.size.minAxis()];
      // With a smallest half extent of 0.02 the margin is held to 0.005. The library adjusts the
      // inner box along with it, so the outer size stays the same.
      if (box->getMargin() > smallest * kBoxMarginShare) box->setMargin(smallest * kBoxMarginShare);
      return box;
    }
    case ShapeSpec::Kind::Sphere: return std::make_unique<btSphereShape>(spec.size.x());
    case ShapeSpec::Kind::Capsule: {
      const btScalar radius = spec.size.x();
      // The library measures the straight part between the two caps.
      const btScalar straight = std::max(spec.size.y() - 2 * radius, btScalar(0));
      // Radius 0.5 and height 2 leave a straight part of 1. The library has a class for each long
      // axis, with y as the plain one.
      if (spec.axis == 0) return std::make_unique<btCapsuleShapeX>(radius, straight);
      if (spec.axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, straight);
      return std::make_unique<btCapsuleShape>(radius, straight);
    }
  }
  return nullptr;
}

// A given body must be the collider's own transform or one of its ancestors, because the walk
// below goes only upwards.
Pose ShapePlacement(const Collider& collider, ColliderKind kind, const Transform* body) {
  const Transform* own = collider.transform();
  const Vector3 center = CenterOf(collider, kind);
  if (!body) return {own->TransformPoint(center), own->rotation()};
  // Local steps up to the body: exact, so a shape only moves in its body when something below it moved.
  Vector3 position = center;
  Quaternion rotation = Quaternion::identity();
  for (const Transform* t = own; t && t != body; t = t->parent()) {
    // Scale, then turn, then move, as a transform maps a child's point to its parent: (1, 0, 0)
    // under scale 2, no turn and local position (0, 3, 0) becomes (2, 3, 0).
    position = t->localRotation() * Vector3::Scale(t->localScale(), position) + t->localPosition();
    rotation = t->localRotation() * rotation;
  }
  // The walk stops before the body's own scale, which is applied here because the body's frame is
  // unscaled. For a collider on the body itself this is the only step.
  return {Vector3::Scale(body->lossyScale(), position), rotation};
}

}  // namespace engine
