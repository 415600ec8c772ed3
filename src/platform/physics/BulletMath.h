#pragma once
// Between the engine's vectors and rotations and the physics library's. Both store x, y, z (and w) and
// rotate by the same quaternion algebra, so the numbers carry over component by component. Only the
// physics world's own sources include this header.

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

#include <cmath>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace engine {

// A pose without scale: where a body or a shape is and how it is turned.
struct Pose {
  // A transform keeps its pose relative to its parent, so a world pose written and read back differs by
  // rounding of about this much (metres, and quaternion components).
  static constexpr float kRounding = 1e-5f;

  Vector3 position{0, 0, 0};
  Quaternion rotation = Quaternion::identity();

  bool Equals(const Pose& other) const { return position.Equals(other.position) && rotation.Equals(other.rotation); }
  // The same but for rounding (q and -q count as different).
  bool Near(const Pose& other) const {
    const Vector3 d = position - other.position;
    const float r = std::fabs(rotation.x - other.rotation.x) + std::fabs(rotation.y - other.rotation.y) +
                    std::fabs(rotation.z - other.rotation.z) + std::fabs(rotation.w - other.rotation.w);
    return d.sqrMagnitude() <= kRounding * kRounding && r <= 4 * kRounding;
  }
};

inline btVector3 ToBullet(const Vector3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBullet(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform ToBullet(const Pose& pose) { return btTransform(ToBullet(pose.rotation), ToBullet(pose.position)); }

inline Vector3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBullet(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline Pose FromBullet(const btTransform& t) { return {FromBullet(t.getOrigin()), FromBullet(t.getRotation())}; }

}  // namespace engine
