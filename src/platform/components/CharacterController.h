#pragma once
// A walking character's capsule: an upright capsule of the physics world (see Collider). Move moves the
// transform without sweeping the capsule through the world and reports no contact (nothing of the game
// walks a controller); isGrounded is data set by whoever knows the ground.

#include <cstdint>

#include "platform/components/Collider.h"
#include "platform/reflection/TypeOf.h"

namespace engine {

// Flags; the sides of the capsule that touched something during the last move.
enum class CollisionFlags : int32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
VANTREL_DECLARE_ENUM(CollisionFlags);

class CharacterController final : public Collider {
  VANTREL_TYPE(CharacterController, Collider)

 public:
  CharacterController() = default;

  float height() const { return height_; }
  void SetHeight(float height) { height_ = height; }
  float radius() const { return radius_; }
  void SetRadius(float radius) { radius_ = radius; }
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& center) { center_ = center; }
  // Degrees.
  float slopeLimit() const { return slopeLimit_; }
  void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
  float stepOffset() const { return stepOffset_; }
  void SetStepOffset(float offset) { stepOffset_ = offset; }
  float skinWidth() const { return skinWidth_; }
  void SetSkinWidth(float width) { skinWidth_ = width; }
  // Moves shorter than this are not made.
  float minMoveDistance() const { return minMoveDistance_; }
  void SetMinMoveDistance(float distance) { minMoveDistance_ = distance; }
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect) { detectCollisions_ = detect; }
  bool enableOverlapRecovery() const { return enableOverlapRecovery_; }
  void SetEnableOverlapRecovery(bool enable) { enableOverlapRecovery_ = enable; }

  bool isGrounded() const { return isGrounded_; }
  void SetIsGrounded(bool grounded) { isGrounded_ = grounded; }
  // Of the last move: its displacement over that frame's time step.
  const Vector3& velocity() const { return velocity_; }
  CollisionFlags collisionFlags() const { return CollisionFlags::None; }

  // Moves the transform by `motion` (world units). A disabled controller or one on an inactive object
  // logs an error and does not move.
  CollisionFlags Move(const Vector3& motion);
  // Moves at `speed` (units per second) over this frame's time step, ignoring its vertical part; returns
  // isGrounded.
  bool SimpleMove(const Vector3& speed);

  // Upright capsule with the controller's centre, radius and height, scaled by the transform.
  Bounds bounds() const override;

 private:
  float height_ = 2;
  float radius_ = 0.5f;
  Vector3 center_{0, 0, 0};
  float slopeLimit_ = 45;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.08f;
  float minMoveDistance_ = 0.001f;
  bool detectCollisions_ = true;
  bool enableOverlapRecovery_ = true;
  bool isGrounded_ = false;
  Vector3 velocity_{0, 0, 0};
};

}  // namespace engine
