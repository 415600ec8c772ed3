#pragma once
// Between the engine's vectors and rotations and the physics library's. Both store x, y, z (and w) and
// rotate by the same quaternion algebra, so the numbers carry over component by component. Only the
// physics world's own sources include this header.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace engine {

// A pose without scale: where a body or a shape is and how it is turned.
struct Pose {
  Vector3 position{0, 0, 0};
  Quaternion rotation = Quaternion::identity();

  // Exact: the world compares a transform with what it wrote there itself.
  bool Equals(const Pose& other) const { return position.Equals(other.position) && rotation.Equals(other.rotation); }
};

inline btVector3 ToBullet(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBullet(const Pose& pose) { return btTransform(ToBullet(pose.rotation), ToBullet(pose.position)); }

inline Vector3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBullet(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline Pose FromBullet(const btTransform& t) { return {FromBullet(t.getOrigin()), FromBullet(t.getRotation())}; }

}  // namespace engine
