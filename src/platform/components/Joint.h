#pragma once
// Joints: what the rigid body on the joint's object is connected to and how. While its object is active
// and both bodies are simulated, a joint is a constraint of the engine's physics world. HingeJoint adds the
// limit, spring and motor settings, each a small reflected record so content can set its fields inline.

#include <limits>

#include "platform/components/Rigidbody.h"
#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace engine {

struct JointEntry;

// Degrees.
struct JointLimits final : Reflected {
  VANTREL_TYPE(JointLimits, Reflected)

 public:
  float min = 0;
  float max = 0;
  float bounciness = 0;
  float bounceMinVelocity = 0.2f;
  float contactDistance = 0;
};

struct JointSpring final : Reflected {
  VANTREL_TYPE(JointSpring, Reflected)

 public:
  float spring = 0;
  float damper = 0;
  float targetPosition = 0;
};

struct JointMotor final : Reflected {
  VANTREL_TYPE(JointMotor, Reflected)

 public:
  float targetVelocity = 0;
  float force = 0;
  bool freeSpin = false;
};

class Joint : public Component {
  VANTREL_TYPE(Joint, Component)

 public:
  ~Joint() override;

  // Null connects the body to the fixed world.
  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void SetConnectedBody(Rigidbody* body) { connectedBody_ = body; }
  const Vector3& anchor() const { return anchor_; }
  void SetAnchor(const Vector3& anchor) { anchor_ = anchor; }
  const Vector3& connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(const Vector3& anchor) { connectedAnchor_ = anchor; }
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void SetAutoConfigureConnectedAnchor(bool automatic) { autoConfigureConnectedAnchor_ = automatic; }
  const Vector3& axis() const { return axis_; }
  void SetAxis(const Vector3& axis) { axis_ = axis; }
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float force) { breakForce_ = force; }
  float breakTorque() const { return breakTorque_; }
  void SetBreakTorque(float torque) { breakTorque_ = torque; }
  // Whether the two connected bodies collide with each other.
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool enable) { enableCollision_ = enable; }

 protected:
  Joint() = default;
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;

  // The world's record of this joint while it is registered.
  JointEntry* physicsEntry_ = nullptr;
  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_{0, 0, 0};
  Vector3 connectedAnchor_{0, 0, 0};
  bool autoConfigureConnectedAnchor_ = true;
  Vector3 axis_{1, 0, 0};
  float breakForce_ = std::numeric_limits<float>::infinity();
  float breakTorque_ = std::numeric_limits<float>::infinity();
  bool enableCollision_ = false;
};

class HingeJoint final : public Joint {
  VANTREL_TYPE(HingeJoint, Joint)

 public:
  HingeJoint() = default;

  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool use) { useLimits_ = use; }
  const JointLimits& limits() const { return limits_; }
  void SetLimits(const JointLimits& limits) { limits_ = limits; }
  bool useSpring() const { return useSpring_; }
  void SetUseSpring(bool use) { useSpring_ = use; }
  const JointSpring& spring() const { return spring_; }
  void SetSpring(const JointSpring& spring) { spring_ = spring; }
  bool useMotor() const { return useMotor_; }
  void SetUseMotor(bool use) { useMotor_ = use; }
  const JointMotor& motor() const { return motor_; }
  void SetMotor(const JointMotor& motor) { motor_ = motor; }

 private:
  // Reflection hands out the records themselves so content edits them in place.
  friend struct HingeJointReflection;

  bool useLimits_ = false;
  JointLimits limits_;
  bool useSpring_ = false;
  JointSpring spring_;
  bool useMotor_ = false;
  JointMotor motor_;
};

}  // namespace engine
