/*
 * Ties joints to the physics world and describes their settings to reflection. Awake adds the
 * joint to the engine's world, and OnDestroy or the destructor takes it out, with physicsEntry_
 * telling whether it is still registered. The property setters only store values in the joint;
 * nothing here pushes them to the world.
 */
#include "platform/components/Joint.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {

Joint::~Joint() {
  // Covers a joint destroyed while still registered. The engine may already be gone by then, so
  // its existence is tested before current() is used.
  if (physicsEntry_ && Engine::exists()) Engine::current().physics().Remove(*this);
}

void Joint::Awake() { Engine::current().physics().Add(*this); }

void Joint::OnDestroy() {
  // The entry is null for a joint that was never added, which then has nothing to remove.
  if (physicsEntry_) Engine::current().physics().Remove(*this);
}

// Befriended by HingeJoint to give out mutable pointers to its private records. They point into
// the joint itself, so they are valid only as long as it lives.
struct HingeJointReflection {
  static JointLimits* limits(HingeJoint& joint) { return &joint.limits_; }
  static JointSpring* spring(HingeJoint& joint) { return &joint.spring_; }
  static JointMotor* motor(HingeJoint& joint) { return &joint.motor_; }
};

VANTREL_REFLECT(JointLimits) {
  type.Field("min", &JointLimits::min);
  type.Field("max", &JointLimits::max);
  type.Field("bounciness", &JointLimits::bounciness);
  type.Field("bounceMinVelocity", &JointLimits::bounceMinVelocity);
  type.Field("contactDistance", &JointLimits::contactDistance);
}

VANTREL_REFLECT(JointSpring) {
  type.Field("spring", &JointSpring::spring);
  type.Field("damper", &JointSpring::damper);
  type.Field("targetPosition", &JointSpring::targetPosition);
}

VANTREL_REFLECT(JointMotor) {
  type.Field("targetVelocity", &JointMotor::targetVelocity);
  type.Field("force", &JointMotor::force);
  type.Field("freeSpin", &JointMotor::freeSpin);
}

VANTREL_REFLECT(Joint) {
  type.Property("connectedBody", &Joint::connectedBody, &Joint::SetConnectedBody);
  type.Property("anchor", &Joint::anchor, &Joint::SetAnchor);
  type.Property("connectedAnchor", &Joint::connectedAnchor, &Joint::SetConnectedAnchor);
  // Independent of connectedAnchor: writing that anchor does not clear this flag, which starts
  // true.
  type.Property("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor,
                &Joint::SetAutoConfigureConnectedAnchor);
  type.Property("axis", &Joint::axis, &Joint::SetAxis);
  type.Property("breakForce", &Joint::breakForce, &Joint::SetBreakForce);
  type.Property("breakTorque", &Joint::breakTorque, &Joint::SetBreakTorque);
  type.Property("enableCollision", &Joint::enableCollision, &Joint::SetEnableCollision);
}

// The records are read as the joint's own and written by copying, so a clone gets equal values in
// records of its own.
VANTREL_REFLECT(HingeJoint) {
  type.Property("useLimits", &HingeJoint::useLimits, &HingeJoint::SetUseLimits);
  // A null record is ignored and the current limits stay. Writing limits does not switch them on;
  // useLimits does that separately, as with the spring and motor below.
  type.Property("limits", &HingeJointReflection::limits, [](HingeJoint& j, JointLimits* v) {
    if (v) j.SetLimits(*v);
  });
  type.Property("useSpring", &HingeJoint::useSpring, &HingeJoint::SetUseSpring);
  type.Property("spring", &HingeJointReflection::spring, [](HingeJoint& j, JointSpring* v) {
    if (v) j.SetSpring(*v);
  });
  type.Property("useMotor", &HingeJoint::useMotor, &HingeJoint::SetUseMotor);
  type.Property("motor", &HingeJointReflection::motor, [](HingeJoint& j, JointMotor* v) {
    if (v) j.SetMotor(*v);
  });
}

}  // namespace engine
