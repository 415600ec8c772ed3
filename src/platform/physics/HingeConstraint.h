#pragma once
// A hinge joint as a constraint of the physics world: the two bodies keep the anchor together and turn
// only about the axis, within the limits, pulled by the spring and driven by the motor. Angles count from
// the pose the bodies had when the constraint was made.

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include <memory>

#include "platform/physics/BulletMath.h"

namespace engine {

class HingeJoint;
class Transform;

// Everything of the joint the constraint is made from, to see when it changed.
struct HingeSettings {
  Vector3 anchor, connectedAnchor, axis;
  bool autoConfigureConnectedAnchor = true;
  bool useLimits = false, useSpring = false, useMotor = false, enableCollision = false;
  float min = 0, max = 0, bounciness = 0;
  float spring = 0, damper = 0, targetPosition = 0;
  float targetVelocity = 0, force = 0;
  float breakForce = 0;

  static HingeSettings Of(const HingeJoint& joint);
  bool operator==(const HingeSettings&) const = default;
};

// The hinge's frame (origin at the anchor, z along the axis) in the unscaled frames of the joint's object
// and of the connected object (null: the world), from where the two are now.
struct HingeFrames {
  btTransform inA, inB;
};
HingeFrames FramesOf(const HingeSettings& settings, const Transform& a, const Transform* b);

// `frameA` and `frameB` in the bodies' own frames (centred on their centres of mass).
std::unique_ptr<btTypedConstraint> BuildHinge(const HingeSettings& settings, btRigidBody& a, btRigidBody& b,
                                              const btTransform& frameA, const btTransform& frameB, float stepSeconds);

}  // namespace engine
