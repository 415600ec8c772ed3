#pragma once
// Position, rotation and scale relative to the parent, with the world-space view computed through
// the parent chain, and the ordered children.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace engine {

class Transform final : public Component {
  VANTREL_TYPE(Transform, Component)

 public:
  Transform() = default;

  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  // A live reference: reparenting or reordering a child changes it, so copy it before a loop that
  // does either.
  const std::vector<Transform*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  // Does no range check; index must be below childCount().
  Transform* GetChild(size_t index) const { return children_[index]; }
  // Direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform* ancestor) const;
  // Visits this transform and its descendants parent first; the visitor returns false to skip a subtree.
  void VisitDepthFirst(const std::function<bool(Transform*)>& visit);

  const Vector3& localPosition() const { return localPosition_; }
  const Quaternion& localRotation() const { return localRotation_; }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& v) {
    localPosition_ = v;
    Changed();
  }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    Changed();
  }
  void SetLocalScale(const Vector3& v) {
    localScale_ = v;
    Changed();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& euler) { SetLocalRotation(Quaternion::Euler(euler.x, euler.y, euler.z)); }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetPosition(const Vector3& world);
  void SetRotation(const Quaternion& world);
  void SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler.x, euler.y, euler.z)); }
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Matrix4x4 localToWorldMatrix() const;
  // Builds and inverts the full matrix on each call, so keep the result when converting many
  // points.
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(const Vector3& local) const { return localToWorldMatrix().MultiplyPoint3x4(local); }
  Vector3 InverseTransformPoint(const Vector3& world) const { return worldToLocalMatrix().MultiplyPoint3x4(world); }
  // Applies rotation alone, so unlike TransformPoint the result ignores position and scale.
  Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const { return Quaternion::Inverse(rotation()) * world; }

  void Translate(const Vector3& delta) { SetPosition(position() + delta); }
  void Rotate(const Vector3& eulerDegrees) {
    SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees.x, eulerDegrees.y, eulerDegrees.z));
  }
  void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up());

  // Grows whenever the pose of this transform or of one above it (or which one is above it) changes:
  // two equal readings mean the world pose is the same, without computing it.
  uint64_t lastChange() const;

 private:
  friend class Engine;
  friend class GameObject;
  void DetachFromParent();
  void Changed();

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_ = Quaternion::identity();
  Vector3 localScale_{1, 1, 1};
  uint64_t changedAt_ = 0;
};

}  // namespace engine
