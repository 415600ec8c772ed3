/*
 * Links transforms into a tree and converts poses between local and world space. The pose is
 * stored as local values alone, so each world getter walks up the parent chain and each world
 * setter converts back into the parent's space before storing. Pose and parent changes stamp the
 * transform from one shared counter, which lets lastChange() detect movement by comparing numbers.
 * SetParent ties these together: it rewires both sides of the link, restores the world pose if
 * asked, then brings the engine's scene and activation state in line.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

namespace engine {
namespace {
// Counts every pose change in the process; it only grows, so a later change has a larger number.
uint64_t poseChanges = 0;
}  // namespace

// Increments before storing, so the first stamp is 1 and 0 means the pose was never changed.
void Transform::Changed() { changedAt_ = ++poseChanges; }

// Takes the newest stamp on the chain. Leaving a parent cannot lower the result: with a parent
// stamped 50, detaching stamps this transform 51 or higher.
uint64_t Transform::lastChange() const {
  uint64_t latest = changedAt_;
  for (const Transform* t = parent_; t; t = t->parent_) latest = std::max(latest, t->changedAt_);
  return latest;
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  // Erase-remove keeps the remaining siblings in order, which sibling indices depend on.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
  Changed();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf() walks up from the new parent; finding this transform there would close a loop, and
  // every walk up the chain would then never end.
  if (parent && (parent == this || parent->IsChildOf(this))) {
    Debug::LogError("Cannot make " + name() + " a child of its own descendant " + parent->name());
    return;
  }
  // The world pose must be read before detaching, because it is computed through the old parent.
  const Vector3 worldPosition = position();
  const Quaternion worldRotation = rotation();
  const Vector3 worldScale = lossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  Changed();
  if (worldPositionStays) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    const Vector3 parentScale = parent ? parent->lossyScale() : Vector3{1, 1, 1};
    // Scale is undone per axis: world scale 2 under a parent scale of 4 gives local 0.5. On an
    // axis where the parent scale is 0, the world value is kept to avoid dividing by zero.
    auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                   divide(worldScale.z, parentScale.z)};
  }
  GameObject* object = gameObject();
  // Without a GameObject or a running engine only the links and the pose are updated.
  if (!object || !Engine::exists()) return;
  Engine& engine = Engine::current();
  // The object follows its new parent into another scene only when both are in the world.
  // Detaching to no parent requests no move.
  if (parent && parent->gameObject()->isInWorld() && object->isInWorld() &&
      !(parent->gameObject()->scene() == object->scene()))
    engine.MoveToScene(object, parent->gameObject()->scene());
  engine.RefreshActivation(object);
}

// Consumes one name per round, so "a/b" looks for "a" here and then "b" below it. The first child
// with a matching name is taken without backtracking: if only a second "a" holds "b", the result
// is null. An empty path also gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->children_)
      if (child->name() == part) {
        next = child;
        break;
      }
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current == this ? nullptr : current);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    // A root has no sibling list of its own, so its place among the scene's root objects is used,
    // or 0 if it is not found there.
    if (!gameObject() || !Engine::exists()) return 0;
    const auto roots = gameObject()->scene().GetRootGameObjects();
    auto found = std::find(roots.begin(), roots.end(), gameObject());
    return found == roots.end() ? 0 : static_cast<int>(found - roots.begin());
  }
  auto& siblings = parent_->children_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // Clamped after the removal, so the index means the final position: among three children, 10
  // becomes 2, the last place.
  const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::VisitDepthFirst(const std::function<bool(Transform*)>& visit) {
  if (!visit(this)) return;
  // Copied after visiting this node, so changes the visitor made to its children are seen, while
  // later ones do not disturb the loop.
  const std::vector<Transform*> children = children_;  // the visitor may reparent
  for (Transform* child : children) child->VisitDepthFirst(visit);
}

Vector3 Transform::position() const {
  return parent_ ? parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Multiplies axis by axis and ignores rotations between the levels.
Vector3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  const Vector3 p = parent_->lossyScale();
  return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

void Transform::SetPosition(const Vector3& world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const Quaternion& world) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

Matrix4x4 Transform::localToWorldMatrix() const {
  const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  const Vector3 direction = worldPoint - position();
  // Within a millionth of a unit there is no usable direction, so the rotation is left as it is.
  if (direction.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(direction, worldUp));
}

VANTREL_REFLECT(Transform) {
  type.Property("position", &Transform::position, &Transform::SetPosition);
  type.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition);
  type.Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles);
  type.Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles);
  type.Property("right", &Transform::right);
  type.Property("up", &Transform::up);
  type.Property("forward", &Transform::forward);
  type.Property("rotation", &Transform::rotation, &Transform::SetRotation);
  type.Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation);
  type.Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
  // The lambda supplies the default second argument, so assigning the parent keeps the world pose.
  type.Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p); });
  type.Property("root", &Transform::root);
  type.Property("childCount", [](Transform& t) { return static_cast<int32_t>(t.childCount()); });
  type.Property("lossyScale", &Transform::lossyScale);
  type.Method("SetParent", &Transform::SetParent);
  type.Method("SetPositionAndRotation", &Transform::SetPositionAndRotation);
  type.Method("Translate", &Transform::Translate);
  type.Method("Rotate", &Transform::Rotate);
  type.Method("TransformPoint", &Transform::TransformPoint);
  type.Method("InverseTransformPoint", &Transform::InverseTransformPoint);
  type.Method("TransformDirection", &Transform::TransformDirection);
  type.Method("InverseTransformDirection", &Transform::InverseTransformDirection);
  type.Method("GetSiblingIndex", &Transform::GetSiblingIndex);
  type.Method("SetSiblingIndex", &Transform::SetSiblingIndex);
}

}  // namespace engine
