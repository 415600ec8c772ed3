#pragma once
// The engine's physics world, on the Bullet library, which stays behind this class: only the sources of
// src/platform/physics include its headers. Rigid bodies, colliders and hinge joints of active objects
// are its bodies, shapes and constraints; the engine steps it at a fixed rate on the game clock, before
// the updates of a frame.
//
// A step: what the components say goes to the world (activated and deactivated objects add and remove
// their bodies, shapes follow their colliders, kinematic bodies and static shapes follow their transforms,
// a dynamic body whose transform someone else moved is put there), the simulation advances one step, and
// dynamic bodies write their poses and velocities back, parents before children.
//
// Bodies one of which is above the other in the hierarchy never collide: a character's own capsule holds
// its skeleton's bones, and each bone the bones below it.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Time.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace engine {

class Collider;
class Joint;
class Rigidbody;

class PhysicsWorld {
 public:
  // 50 steps per second of game time.
  static constexpr float kStepSeconds = Time::fixedDeltaTime;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vector3 gravity() const;
  void SetGravity(const Vector3& gravity);

  // The steps that are due by game time `time`, then the shown poses of interpolating bodies.
  void Advance(double time);
  // One step at once.
  void Step();

  // Every collider whose shape overlaps the box (centre, half sizes and rotation in the world), once
  // each, as the components are now.
  std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation);

  // What the simulation holds, as of the last step or query.
  size_t bodyCount() const;
  size_t staticShapeCount() const;
  size_t constraintCount() const;

  // The components register when they awake and leave when they are destroyed.
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Joint& joint);
  void Remove(Joint& joint);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
