#pragma once
// A physics body. While its object is active it is a body of the engine's physics world: a dynamic body
// moves its transform, a kinematic one follows it. The settings, the velocities and the forces are kept
// here and handed to the world at its next step, so they can be set on a body that is not simulated.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/reflection/TypeOf.h"

namespace engine {

struct BodyEntry;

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
  ~Rigidbody() override;

  float mass() const { return mass_; }
  // Kept above zero: impulses divide by it.
  void SetMass(float mass);
  // Linear damping, per second.
  float drag() const { return drag_; }
  void SetDrag(float drag) { Change(drag_, drag); }
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag) { Change(angularDrag_, drag); }
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use) { Change(useGravity_, use); }
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic) { Change(isKinematic_, kinematic); }
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect) { Change(detectCollisions_, detect); }
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints) { Change(constraints_, constraints); }
  // How a dynamic body's transform shows the pose between two steps: the last step's pose (None), the
  // pose between the last two steps (Interpolate) or ahead of the last step by its velocity (Extrapolate).
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation mode) { interpolation_ = mode; }
  // Continuous modes sweep a fast body so that it does not pass through thin colliders in one step.
  CollisionDetectionMode collisionDetectionMode() const { return collisionDetectionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode) { Change(collisionDetectionMode_, mode); }

  // As of the world's last step, plus the changes made since.
  const Vector3& velocity() const { return velocity_; }
  void SetVelocity(const Vector3& velocity);
  const Vector3& angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(const Vector3& velocity);

  // The body's pose is its transform's.
  Vector3 position() const;
  void SetPosition(const Vector3& position);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& rotation);
  void MovePosition(const Vector3& position) { SetPosition(position); }
  void MoveRotation(const Quaternion& rotation) { SetRotation(rotation); }

  // Impulse adds force / mass to the velocity, VelocityChange adds the force itself, at once; Force, and
  // Acceleration (a force of mass × the value), act over the world's next step. Kinematic bodies take no
  // forces.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;

  template <class V>
  void Change(V& field, const V& value) {
    if (field == value) return;
    field = value;
    settingsChanged_ = true;
  }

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

  // Kept for the world's next step.
  bool settingsChanged_ = true;
  bool velocityChanged_ = true;
  Vector3 pendingForce_{0, 0, 0};
  // The world's record of this body while it is registered.
  BodyEntry* physicsEntry_ = nullptr;
};

}  // namespace engine
