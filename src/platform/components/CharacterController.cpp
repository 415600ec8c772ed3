/*
 * Moves a character by shifting its transform directly, and records the velocity that results.
 * SimpleMove turns a speed into a displacement and passes it to Move, which adds no gravity and
 * tests for no contact. The grounded flag is only read here, never worked out.
 */
#include "platform/components/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

namespace engine {

CollisionFlags CharacterController::Move(const Vector3& motion) {
  if (!enabled() || !gameObject() || !gameObject()->activeInHierarchy()) {
    Debug::LogError("CharacterController.Move called on inactive controller");
    return CollisionFlags::None;
  }
  const float dt = Time::deltaTime();
  // Short moves are dropped, not saved up: 0.05 units per second over 0.01 seconds is 0.0005,
  // below the default 0.001, so the character stays put.
  if (motion.magnitude() < minMoveDistance_) {
    velocity_ = {0, 0, 0};
    return CollisionFlags::None;
  }
  transform()->SetPosition(transform()->position() + motion);
  // A zero time step still moves the transform but reports no velocity, which avoids dividing by
  // zero.
  velocity_ = dt > 0 ? motion / dt : Vector3{0, 0, 0};
  return CollisionFlags::None;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
  // A speed of (3, -9, 4) over 0.02 seconds becomes a motion of (0.06, 0, 0.08).
  Move(Vector3{speed.x, 0, speed.z} * Time::deltaTime());
  return isGrounded_;
}

Bounds CharacterController::bounds() const {
  const Transform* t = transform();
  const Vector3 s = t ? t->lossyScale() : Vector3{1, 1, 1};
  // The larger horizontal scale sizes the round section, and absolute values cope with mirrored
  // objects. With scale (1, 2, 3), radius 0.5 and height 2 become 1.5 and 4.
  const float roundScale = std::max(std::fabs(s.x), std::fabs(s.z));
  const Vector3 center = t ? t->TransformPoint(center_) : center_;
  const Vector3 up = t ? t->TransformDirection(Vector3::up()) : Vector3::up();
  return CapsuleBounds(center, up, std::fabs(radius_) * roundScale, std::fabs(height_) * std::fabs(s.y));
}

VANTREL_DEFINE_ENUM(CollisionFlags, {"None", 0}, {"Sides", 1}, {"Above", 2}, {"Below", 4})

VANTREL_REFLECT(CharacterController) {
  type.Property("height", &CharacterController::height, &CharacterController::SetHeight);
  type.Property("radius", &CharacterController::radius, &CharacterController::SetRadius);
  type.Property("center", &CharacterController::center, &CharacterController::SetCenter);
  type.Property("slopeLimit", &CharacterController::slopeLimit, &CharacterController::SetSlopeLimit);
  type.Property("stepOffset", &CharacterController::stepOffset, &CharacterController::SetStepOffset);
  type.Property("skinWidth", &CharacterController::skinWidth, &CharacterController::SetSkinWidth);
  type.Property("minMoveDistance", &CharacterController::minMoveDistance, &CharacterController::SetMinMoveDistance);
  type.Property("detectCollisions", &CharacterController::detectCollisions, &CharacterController::SetDetectCollisions);
  type.Property("enableOverlapRecovery", &CharacterController::enableOverlapRecovery,
                &CharacterController::SetEnableOverlapRecovery);
  // This and the two properties below have no setter here, so reflection registers them with a
  // getter only.
  type.Property("isGrounded", &CharacterController::isGrounded);
  type.Property("velocity", &CharacterController::velocity);
  type.Property("collisionFlags", &CharacterController::collisionFlags);
  type.Method("Move", &CharacterController::Move);
  type.Method("SimpleMove", &CharacterController::SimpleMove);
}

}  // namespace engine
