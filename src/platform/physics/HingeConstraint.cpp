/*
 * Makes the library's constraint for a hinge joint. HingeSettings::Of copies the joint's values,
 * FramesOf turns them and the current transforms into one hinge frame per side, and BuildHinge
 * picks a library class by whether the spring is on. The frames come out relative to the objects,
 * so the caller must shift them to the centres of mass before building. Degrees become radians on
 * the way.
 */
#include "platform/physics/HingeConstraint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include <algorithm>
#include <cmath>

#include "platform/components/Joint.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"

namespace engine {
namespace {

// The index of the rotation about the frame's z axis among the six of the library's general constraint.
constexpr int kHingeAxis = 5;

btTransform WorldFrame(const Transform& t) { return ToBullet(Pose{t.position(), t.rotation()}); }

}  // namespace

// The copy is compared as a whole to decide on a rebuild, so a joint value that is not copied here
// can change without the constraint following.
HingeSettings HingeSettings::Of(const HingeJoint& joint) {
  HingeSettings s;
  s.anchor = joint.anchor();
  s.connectedAnchor = joint.connectedAnchor();
  s.axis = joint.axis();
  s.autoConfigureConnectedAnchor = joint.autoConfigureConnectedAnchor();
  s.useLimits = joint.useLimits();
  s.useSpring = joint.useSpring();
  s.useMotor = joint.useMotor();
  s.enableCollision = joint.enableCollision();
  s.min = joint.limits().min;
  s.max = joint.limits().max;
  s.bounciness = joint.limits().bounciness;
  s.spring = joint.spring().spring;
  s.damper = joint.spring().damper;
  s.targetPosition = joint.spring().targetPosition;
  s.targetVelocity = joint.motor().targetVelocity;
  s.force = joint.motor().force;
  s.breakForce = joint.breakForce();
  return s;
}

HingeFrames FramesOf(const HingeSettings& settings, const Transform& a, const Transform* b) {
  btVector3 z = ToBullet(settings.axis);
  // A zero axis has no direction to normalize, so x stands in.
  if (z.fuzzyZero()) z = btVector3(1, 0, 0);
  z.normalize();
  btVector3 x, y;
  btPlaneSpace1(z, x, y);
  // The constructor takes rows, so each vector is written down a column; that way the frame's z
  // maps onto the joint's axis.
  const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  HingeFrames frames;
  // The frame is unscaled, so the anchor takes the object's scale here.
  frames.inA = btTransform(basis, ToBullet(Vector3::Scale(a.lossyScale(), settings.anchor)));
  // The connected side starts where the joint's side is now, so the hinge starts at angle 0.
  const btTransform world = WorldFrame(a) * frames.inA;
  frames.inB = b ? WorldFrame(*b).inverse() * world : world;
  // Only the origin is replaced. The basis stays, so the angle still starts at 0 even when the two
  // anchors lie apart.
  if (!settings.autoConfigureConnectedAnchor)
    frames.inB.setOrigin(
        ToBullet(b ? Vector3::Scale(b->lossyScale(), settings.connectedAnchor) : settings.connectedAnchor));
  return frames;
}

// The result refers to both bodies and must go before either of them. stepSeconds has to be the
// length of the simulated step, or forces turned into impulses come out wrong.
std::unique_ptr<btTypedConstraint> BuildHinge(const HingeSettings& settings, btRigidBody& a, btRigidBody& b,
                                              const btTransform& frameA, const btTransform& frameB, float stepSeconds) {
  // Sorting accepts limits given in reverse: min 90 and max -90 become -1.571 to 1.571 radians.
  const btScalar low = std::min(settings.min, settings.max) * Mathf::Deg2Rad;
  const btScalar high = std::max(settings.min, settings.max) * Mathf::Deg2Rad;
  std::unique_ptr<btTypedConstraint> made;
  if (!settings.useSpring) {
    // The library's own hinge: the lighter constraint, without a spring.
    auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA, frameB);
    if (settings.useLimits) hinge->setLimit(low, high, btScalar(0.9), btScalar(0.3), btScalar(1) - settings.bounciness);
    // This motor is capped by an impulse per step: a force of 100 over 0.02 s is 2.
    if (settings.useMotor)
      hinge->enableAngularMotor(true, settings.targetVelocity * Mathf::Deg2Rad, settings.force * stepSeconds);
    made = std::move(hinge);
  } else {
    auto hinge = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB);
    // Equal limits lock an axis, so these two calls hold the anchors together.
    hinge->setLinearLowerLimit(btVector3(0, 0, 0));
    hinge->setLinearUpperLimit(btVector3(0, 0, 0));
    // A lower limit above the upper one leaves the axis free.
    hinge->setAngularLowerLimit(btVector3(0, 0, settings.useLimits ? low : 1));
    // The zeros for x and y lock those turns and leave z as the hinge.
    hinge->setAngularUpperLimit(btVector3(0, 0, settings.useLimits ? high : -1));
    if (settings.useLimits) hinge->setBounce(kHingeAxis, settings.bounciness);
    hinge->enableSpring(kHingeAxis, true);
    hinge->setStiffness(kHingeAxis, settings.spring);
    hinge->setDamping(kHingeAxis, settings.damper);
    hinge->setEquilibriumPoint(kHingeAxis, settings.targetPosition * Mathf::Deg2Rad);
    if (settings.useMotor) {
      hinge->enableMotor(kHingeAxis, true);
      hinge->setTargetVelocity(kHingeAxis, settings.targetVelocity * Mathf::Deg2Rad);
      // Unlike the plain hinge, this constraint takes the force itself, so it is not multiplied by
      // the step.
      hinge->setMaxMotorForce(kHingeAxis, settings.force);
    }
    made = std::move(hinge);
  }
  // The library breaks on an impulse, which a force builds over one step.
  if (std::isfinite(settings.breakForce)) made->setBreakingImpulseThreshold(settings.breakForce * stepSeconds);
  // An infinite break force has left the library's default threshold in place, which no load
  // reaches.
  return made;
}

}  // namespace engine
