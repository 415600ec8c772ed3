#include "platform/physics/HingeConstraint.h"

#include <algorithm>
#include <cmath>

#include "platform/components/Joint.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"

namespace engine {
namespace {

// The library's index of the rotation about the frame's x axis among a constraint's six.
constexpr int kHingeAxis = 3;

btTransform WorldFrame(const Transform& t) { return ToBullet(Pose{t.position(), t.rotation()}); }

}  // namespace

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
  btVector3 x = ToBullet(settings.axis);
  if (x.fuzzyZero()) x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y, z;
  btPlaneSpace1(x, y, z);
  const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  HingeFrames frames;
  frames.inA = btTransform(basis, ToBullet(Vector3::Scale(a.lossyScale(), settings.anchor)));
  // The connected side starts where the joint's side is now, so the hinge starts at angle 0.
  const btTransform world = WorldFrame(a) * frames.inA;
  frames.inB = b ? WorldFrame(*b).inverse() * world : world;
  if (!settings.autoConfigureConnectedAnchor)
    frames.inB.setOrigin(
        ToBullet(b ? Vector3::Scale(b->lossyScale(), settings.connectedAnchor) : settings.connectedAnchor));
  return frames;
}

std::unique_ptr<btGeneric6DofSpring2Constraint> BuildHinge(const HingeSettings& settings, btRigidBody& a,
                                                           btRigidBody& b, const btTransform& frameA,
                                                           const btTransform& frameB, float stepSeconds) {
  auto hinge = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB);
  hinge->setLinearLowerLimit(btVector3(0, 0, 0));
  hinge->setLinearUpperLimit(btVector3(0, 0, 0));
  // A lower limit above the upper one leaves the axis free.
  btScalar low = 1, high = -1;
  if (settings.useLimits) {
    low = std::min(settings.min, settings.max) * Mathf::Deg2Rad;
    high = std::max(settings.min, settings.max) * Mathf::Deg2Rad;
    hinge->setBounce(kHingeAxis, settings.bounciness);
  }
  hinge->setAngularLowerLimit(btVector3(low, 0, 0));
  hinge->setAngularUpperLimit(btVector3(high, 0, 0));
  if (settings.useSpring) {
    hinge->enableSpring(kHingeAxis, true);
    hinge->setStiffness(kHingeAxis, settings.spring);
    hinge->setDamping(kHingeAxis, settings.damper);
    hinge->setEquilibriumPoint(kHingeAxis, settings.targetPosition * Mathf::Deg2Rad);
  }
  if (settings.useMotor) {
    hinge->enableMotor(kHingeAxis, true);
    hinge->setTargetVelocity(kHingeAxis, settings.targetVelocity * Mathf::Deg2Rad);
    hinge->setMaxMotorForce(kHingeAxis, settings.force);
  }
  // The library breaks on an impulse, which a force builds over one step.
  if (std::isfinite(settings.breakForce)) hinge->setBreakingImpulseThreshold(settings.breakForce * stepSeconds);
  return hinge;
}

}  // namespace engine
