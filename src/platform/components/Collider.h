#pragma once
// Collision shapes, with their world-space boxes. While enabled on an active object a collider is a shape
// of the engine's physics world: part of its attached rigid body, or a static shape that follows its
// transform. Colliders have their own enabled flag although they are not behaviours. Box, sphere, capsule
// and mesh shapes are a tight group and live here.

#include <cstdint>
#include <memory>

#include "platform/components/Mesh.h"
#include "platform/core/Component.h"
#include "platform/math/Bounds.h"
#include "platform/math/Vector3.h"

namespace engine {

class Rigidbody;
struct ColliderEntry;

class Collider : public Component {
  VANTREL_TYPE(Collider, Component)

 public:
  ~Collider() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger) { isTrigger_ = trigger; }
  // The nearest Rigidbody on this object or its parents, or null.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape as its transform places it.
  virtual Bounds bounds() const = 0;

 protected:
  Collider() = default;
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;

  bool enabled_ = true;
  bool isTrigger_ = false;
  // The world's record of this collider while it is registered.
  ColliderEntry* physicsEntry_ = nullptr;
};

class BoxCollider final : public Collider {
  VANTREL_TYPE(BoxCollider, Collider)

 public:
  BoxCollider() = default;
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& center) { center_ = center; }
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& size) { size_ = size; }
  Bounds bounds() const override;

 private:
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
  VANTREL_TYPE(SphereCollider, Collider)

 public:
  SphereCollider() = default;
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& center) { center_ = center; }
  float radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius; }
  // The sphere stays round: the largest scale axis sizes it.
  Bounds bounds() const override;

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
  VANTREL_TYPE(CapsuleCollider, Collider)

 public:
  CapsuleCollider() = default;
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& center) { center_ = center; }
  float radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius; }
  // End to end, caps included.
  float height() const { return height_; }
  void SetHeight(float height) { height_ = height; }
  // The local axis along the height: 0 x, 1 y, 2 z.
  int32_t direction() const { return direction_; }
  void SetDirection(int32_t direction) { direction_ = direction; }
  Bounds bounds() const override;

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2;
  int32_t direction_ = 1;
};

class MeshCollider final : public Collider {
  VANTREL_TYPE(MeshCollider, Collider)

 public:
  MeshCollider() = default;
  Mesh* sharedMesh() const { return sharedMesh_.get(); }
  void SetSharedMesh(Mesh* mesh) { sharedMesh_ = ShareAsset(mesh); }
  bool convex() const { return convex_; }
  void SetConvex(bool convex) { convex_ = convex; }
  // The mesh's box placed by the transform; empty at the object without a mesh. Meshes hold no triangles,
  // so a mesh collider is no shape of the physics world.
  Bounds bounds() const override;

 private:
  std::shared_ptr<Mesh> sharedMesh_;
  bool convex_ = false;
};

// A capsule along `axis` (a unit world direction): `center` and `radius` in world units, `height` end to
// end, as a world-space box.
Bounds CapsuleBounds(const Vector3& center, const Vector3& axis, float radius, float height);

}  // namespace engine
