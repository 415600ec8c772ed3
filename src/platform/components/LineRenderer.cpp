/*
 * Stores the points of a line, guards access to them by index and computes their bounding box in
 * either space. The points are kept as given, and useWorldSpace says which space they are in, so
 * localBounds and bounds differ only in when they pass a matrix to Around. The boxes enclose the
 * points alone; the line's width is not added.
 */
#include "platform/components/LineRenderer.h"

#include <string>

#include "platform/core/Transform.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

namespace engine {

// The sign is tested before the cast because -1 as size_t would become a huge size and make the
// resize fail.
void LineRenderer::SetPositionCount(int32_t count) { positions_.resize(static_cast<size_t>(count < 0 ? 0 : count)); }

// With three points, 0 to 2 pass, while -1 and 3 are logged under the caller's operation name and
// refused.
bool LineRenderer::InRange(int32_t index, const char* operation) const {
  if (index >= 0 && index < positionCount()) return true;
  Debug::LogError(std::string("LineRenderer.") + operation + ": index " + std::to_string(index) +
                  " is out of bounds (positionCount " + std::to_string(positionCount()) + ")");
  return false;
}

void LineRenderer::SetPosition(int32_t index, const Vector3& position) {
  if (InRange(index, "SetPosition")) positions_[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int32_t index) const {
  return InRange(index, "GetPosition") ? positions_[static_cast<size_t>(index)] : Vector3{0, 0, 0};
}

// The span must not view this renderer's own points, since assign may not read from the vector it
// is replacing.
void LineRenderer::SetPositions(std::span<const Vector3> positions) {
  positions_.assign(positions.begin(), positions.end());
}

Bounds LineRenderer::Around(const Matrix4x4& toSpace) const {
  if (positions_.empty()) return Bounds();
  // The box starts at the first point because starting from an empty box would pull in the origin.
  // Points (2, 0, 0) and (4, 0, 0) under identity give centre (3, 0, 0) and size (2, 0, 0).
  Bounds box(toSpace.MultiplyPoint3x4(positions_.front()), Vector3{0, 0, 0});
  for (const Vector3& p : positions_) box.Encapsulate(toSpace.MultiplyPoint3x4(p));
  return box;
}

Bounds LineRenderer::localBounds() const {
  const Transform* t = transform();
  if (!useWorldSpace_ || !t) return Around(Matrix4x4::identity());
  return Around(t->worldToLocalMatrix());
}

// Replaces the base version, which transforms the finished local box. Moving each point first
// keeps the box tight when the object is rotated.
Bounds LineRenderer::bounds() const {
  const Transform* t = transform();
  if (useWorldSpace_ || !t) return Around(Matrix4x4::identity());
  return Around(t->localToWorldMatrix());
}

void LineRenderer::CopyTo(Component& clone) const {
  Renderer::CopyTo(clone);
  static_cast<LineRenderer&>(clone).positions_ = positions_;  // the points are not a reflected property
}

VANTREL_REFLECT(LineRenderer) {
  // Setting the count creates the slots, so it must come before SetPosition calls, which are
  // refused for indices not yet there.
  type.Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount);
  type.Property("startWidth", &LineRenderer::startWidth, &LineRenderer::SetStartWidth);
  type.Property("endWidth", &LineRenderer::endWidth, &LineRenderer::SetEndWidth);
  type.Property("widthMultiplier", &LineRenderer::widthMultiplier, &LineRenderer::SetWidthMultiplier);
  type.Property("startColor", &LineRenderer::startColor, &LineRenderer::SetStartColor);
  type.Property("endColor", &LineRenderer::endColor, &LineRenderer::SetEndColor);
  type.Property("useWorldSpace", &LineRenderer::useWorldSpace, &LineRenderer::SetUseWorldSpace);
  type.Property("loop", &LineRenderer::loop, &LineRenderer::SetLoop);
  type.Method("SetPosition", &LineRenderer::SetPosition);
  type.Method("GetPosition", &LineRenderer::GetPosition);
}

}  // namespace engine
