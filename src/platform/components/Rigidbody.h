#pragma once
// A physics body as data. There is no physics world: nothing integrates forces or moves the body on its
// own. Instant changes (impulses, velocity changes) do change the velocity, since callers read it back.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/reflection/TypeOf.h"

namespace engine {

// Flags; combine with |.
enum class RigidbodyConstraints : int32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezePosition = 14,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezeRotation = 112,
  FreezeAll = 126,
};
VANTREL_DECLARE_ENUM(RigidbodyConstraints);
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

enum class RigidbodyInterpolation : int32_t { None = 0, Interpolate = 1, Extrapolate = 2 };
VANTREL_DECLARE_ENUM(RigidbodyInterpolation);

enum class CollisionDetectionMode : int32_t {
  Discrete = 0,
  Continuous = 1,
  ContinuousDynamic = 2,
  ContinuousSpeculative = 3,
};
VANTREL_DECLARE_ENUM(CollisionDetectionMode);

enum class ForceMode : int32_t { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };
VANTREL_DECLARE_ENUM(ForceMode);

class Rigidbody final : public Component {
  VANTREL_TYPE(Rigidbody, Component)

 public:
  Rigidbody() = default;

  float mass() const { return mass_; }
  // Kept above zero: impulses divide by it.
  void SetMass(float mass);
  // Linear damping.
  float drag() const { return drag_; }
  void SetDrag(float drag) { drag_ = drag; }
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag) { angularDrag_ = drag; }
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use) { useGravity_ = use; }
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic) { isKinematic_ = kinematic; }
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect) { detectCollisions_ = detect; }
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints) { constraints_ = constraints; }
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation mode) { interpolation_ = mode; }
  CollisionDetectionMode collisionDetectionMode() const { return collisionDetectionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode) { collisionDetectionMode_ = mode; }

  const Vector3& velocity() const { return velocity_; }
  void SetVelocity(const Vector3& velocity) { velocity_ = velocity; }
  const Vector3& angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(const Vector3& velocity) { angularVelocity_ = velocity; }

  // The body's pose is its transform's.
  Vector3 position() const;
  void SetPosition(const Vector3& position);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& rotation);
  void MovePosition(const Vector3& position) { SetPosition(position); }
  void MoveRotation(const Quaternion& rotation) { SetRotation(rotation); }

  // Impulse adds force / mass to the velocity, VelocityChange adds the force itself; Force and
  // Acceleration act over simulated time, which does not exist here, so they change nothing. Kinematic
  // bodies take no forces.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

 private:
  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool detectCollisions_ = true;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionDetectionMode_ = CollisionDetectionMode::Discrete;
  Vector3 velocity_{0, 0, 0};
  Vector3 angularVelocity_{0, 0, 0};
};

}  // namespace engine
