/*
 * Holds a body's settings, velocities and forces until the physics world takes them at its next
 * step. Setters record what changed in flags: settings go through Change, which ignores equal
 * values, while velocity writes always raise their own flag. Pose is not stored here but read from
 * and written to the transform. Awake registers the body and OnDestroy or the destructor removes
 * it.
 */
#include "platform/components/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {
namespace {
// The smallest mass accepted; a zero mass would make impulses infinite.
constexpr float kMinimumMass = 1e-7f;
}  // namespace

Rigidbody::~Rigidbody() {
  // A body can be destroyed while registered and after the engine has gone, so both are checked.
  if (physicsEntry_ && Engine::exists()) Engine::current().physics().Remove(*this);
}

void Rigidbody::Awake() { Engine::current().physics().Add(*this); }

void Rigidbody::OnDestroy() {
  if (physicsEntry_) Engine::current().physics().Remove(*this);
}

// Clamps before comparing: with the mass already at the minimum, setting 0 changes nothing and
// raises no flag.
void Rigidbody::SetMass(float mass) { Change(mass_, mass < kMinimumMass ? kMinimumMass : mass); }

// Flags the change even when the value is equal, so the velocity set here is still marked for the
// next step.
void Rigidbody::SetVelocity(const Vector3& velocity) {
  velocity_ = velocity;
  velocityChanged_ = true;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
  angularVelocity_ = velocity;
  velocityChanged_ = true;
}

// Without a transform the pose reads as the origin and identity, and the setters do nothing.
Vector3 Rigidbody::position() const { return transform() ? transform()->position() : Vector3{0, 0, 0}; }
void Rigidbody::SetPosition(const Vector3& position) {
  if (transform()) transform()->SetPosition(position);
}
Quaternion Rigidbody::rotation() const { return transform() ? transform()->rotation() : Quaternion::identity(); }
void Rigidbody::SetRotation(const Quaternion& rotation) {
  if (transform()) transform()->SetRotation(rotation);
}

// With mass 2 and a value of (10, 0, 0), Impulse adds 5 to the x velocity and VelocityChange adds
// 10 at once, while Force adds 10 to the pending force and Acceleration adds 20. Acceleration uses
// the mass at the time of the call, so a later SetMass does not rescale what is pending. Pending
// forces from several calls add up.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (isKinematic_) return;
  switch (mode) {
    case ForceMode::Impulse: SetVelocity(velocity_ + force / mass_); break;
    case ForceMode::VelocityChange: SetVelocity(velocity_ + force); break;
    case ForceMode::Force: pendingForce_ = pendingForce_ + force; break;
    case ForceMode::Acceleration: pendingForce_ = pendingForce_ + force * mass_; break;
  }
}

// The combined names are the sums of their axis flags: 14 = 2 + 4 + 8, 112 = 16 + 32 + 64, and 126
// = 14 + 112. The values repeat those of the enum in the header and must change with them.
VANTREL_DEFINE_ENUM(RigidbodyConstraints, {"None", 0}, {"FreezePositionX", 2}, {"FreezePositionY", 4},
                    {"FreezePositionZ", 8}, {"FreezePosition", 14}, {"FreezeRotationX", 16}, {"FreezeRotationY", 32},
                    {"FreezeRotationZ", 64}, {"FreezeRotation", 112}, {"FreezeAll", 126})
VANTREL_DEFINE_ENUM(RigidbodyInterpolation, {"None", 0}, {"Interpolate", 1}, {"Extrapolate", 2})
VANTREL_DEFINE_ENUM(CollisionDetectionMode, {"Discrete", 0}, {"Continuous", 1}, {"ContinuousDynamic", 2},
                    {"ContinuousSpeculative", 3})
VANTREL_DEFINE_ENUM(ForceMode, {"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 5})

VANTREL_REFLECT(Rigidbody) {
  type.Property("mass", &Rigidbody::mass, &Rigidbody::SetMass);
  type.Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag);
  type.Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag);
  type.Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity);
  type.Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic);
  type.Property("detectCollisions", &Rigidbody::detectCollisions, &Rigidbody::SetDetectCollisions);
  type.Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints);
  type.Property("interpolation", &Rigidbody::interpolation, &Rigidbody::SetInterpolation);
  type.Property("collisionDetectionMode", &Rigidbody::collisionDetectionMode, &Rigidbody::SetCollisionDetectionMode);
  type.Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity);
  type.Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity);
  // Both moves write the transform immediately, exactly as SetPosition and SetRotation do.
  type.Method("MovePosition", &Rigidbody::MovePosition);
  type.Method("MoveRotation", &Rigidbody::MoveRotation);
  type.Method("AddForce", &Rigidbody::AddForce);
}

}  // namespace engine
