/*
 * Registers colliders with the engine's physics world and computes their world-space boxes. Awake
 * adds the collider, and OnDestroy or the destructor removes it while physicsEntry_ is still set.
 * The boxes are computed from the current transform on each call and nothing is cached, so a moved
 * or rescaled object needs no notification.
 */
#include "platform/components/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/components/Rigidbody.h"
#include "platform/components/WorldBounds.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {
namespace {

Matrix4x4 PlacementOf(const Component& component) {
  const Transform* t = component.transform();
  return t ? t->localToWorldMatrix() : Matrix4x4::identity();
}

Vector3 ScaleOf(const Component& component) {
  const Transform* t = component.transform();
  const Vector3 s = t ? t->lossyScale() : Vector3{1, 1, 1};
  // Mirroring gives negative scales; the absolute values keep radii and heights from turning
  // negative.
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

}  // namespace

Collider::~Collider() {
  // The engine may already be gone when a collider is destroyed, hence the exists() test. The
  // derived shape has been destroyed by this point, so nothing Remove reaches may call bounds() on
  // this collider.
  if (physicsEntry_ && Engine::exists()) Engine::current().physics().Remove(*this);
}

void Collider::Awake() { Engine::current().physics().Add(*this); }

void Collider::OnDestroy() {
  if (physicsEntry_) Engine::current().physics().Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // Searched on every call, so reparenting the object takes effect at once.
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

Bounds BoxCollider::bounds() const { return TransformBounds(PlacementOf(*this), Bounds(center_, size_)); }

Bounds SphereCollider::bounds() const {
  const Vector3 s = ScaleOf(*this);
  // Radius 0.5 under scale (1, -3, 2) gives r = 1.5, a box 3 units on each side.
  const float r = std::fabs(radius_) * std::max({s.x, s.y, s.z});
  return Bounds(PlacementOf(*this).MultiplyPoint3x4(center_), Vector3{2 * r, 2 * r, 2 * r});
}

// The box encloses two spheres at the ends of a segment reaching `half` each way from the centre.
// Radius 0.5 and height 2 along y give half = 0.5 and a box of 1 by 2 by 1. When the height is
// less than twice the radius, half stops at 0 and the box is that of a single sphere.
Bounds CapsuleBounds(const Vector3& center, const Vector3& axis, float radius, float height) {
  const float half = std::max(height * 0.5f - radius, 0.0f);
  const Vector3 reach{std::fabs(axis.x) * half + radius, std::fabs(axis.y) * half + radius,
                      std::fabs(axis.z) * half + radius};
  return Bounds(center, reach * 2.0f);
}

Bounds CapsuleCollider::bounds() const {
  const Vector3 s = ScaleOf(*this);
  // An out-of-range direction falls to the nearest axis: -1 acts as x and 5 as z.
  const int axis = std::clamp(direction_, 0, 2);
  const float axisScale = axis == 0 ? s.x : (axis == 1 ? s.y : s.z);
  // The round section follows the larger of the two other scale axes.
  const float roundScale = axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
  const Vector3 local = axis == 0 ? Vector3{1, 0, 0} : (axis == 1 ? Vector3{0, 1, 0} : Vector3{0, 0, 1});
  const Transform* t = transform();
  const Vector3 worldAxis = t ? t->TransformDirection(local) : local;
  // With the height along y, radius 0.5, height 2 and scale (2, 3, 1), the world radius is 1 and
  // the height 6. Scale is applied to these lengths here, so worldAxis must supply direction only.
  return CapsuleBounds(PlacementOf(*this).MultiplyPoint3x4(center_), worldAxis, std::fabs(radius_) * roundScale,
                       std::fabs(height_) * axisScale);
}

Bounds MeshCollider::bounds() const {
  return TransformBounds(PlacementOf(*this), sharedMesh_ ? sharedMesh_->bounds() : Bounds());
}

VANTREL_REFLECT(Collider) {
  type.Property("enabled", &Collider::enabled, &Collider::SetEnabled);
  type.Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
  // Has no setter because the body is found by searching the parents, not stored.
  type.Property("attachedRigidbody", &Collider::attachedRigidbody);
}

VANTREL_REFLECT(BoxCollider) {
  type.Property("center", &BoxCollider::center, &BoxCollider::SetCenter);
  type.Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

VANTREL_REFLECT(SphereCollider) {
  type.Property("center", &SphereCollider::center, &SphereCollider::SetCenter);
  type.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

VANTREL_REFLECT(CapsuleCollider) {
  type.Property("center", &CapsuleCollider::center, &CapsuleCollider::SetCenter);
  type.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius);
  type.Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight);
  type.Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

VANTREL_REFLECT(MeshCollider) {
  type.Property("sharedMesh", &MeshCollider::sharedMesh, &MeshCollider::SetSharedMesh);
  type.Property("convex", &MeshCollider::convex, &MeshCollider::SetConvex);
}

}  // namespace engine
