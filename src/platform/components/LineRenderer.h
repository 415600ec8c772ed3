#pragma once
// A polyline with widths and colours at its ends, in world space or in its object's space.

#include <span>
#include <vector>

#include "platform/components/Renderer.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace engine {

class LineRenderer final : public Renderer {
  VANTREL_TYPE(LineRenderer, Renderer)

 public:
  LineRenderer() = default;

  int32_t positionCount() const { return static_cast<int32_t>(positions_.size()); }
  // Keeps the leading points; new points start at the origin. Negative counts are taken as 0.
  void SetPositionCount(int32_t count);
  // An index outside 0 .. positionCount - 1 is logged and changes nothing (reads the origin).
  void SetPosition(int32_t index, const Vector3& position);
  Vector3 GetPosition(int32_t index) const;
  // Replaces every point; positionCount follows.
  void SetPositions(std::span<const Vector3> positions);
  const std::vector<Vector3>& GetPositions() const { return positions_; }

  float startWidth() const { return startWidth_; }
  void SetStartWidth(float width) { startWidth_ = width; }
  float endWidth() const { return endWidth_; }
  void SetEndWidth(float width) { endWidth_ = width; }
  float widthMultiplier() const { return widthMultiplier_; }
  void SetWidthMultiplier(float multiplier) { widthMultiplier_ = multiplier; }
  const Color& startColor() const { return startColor_; }
  void SetStartColor(const Color& color) { startColor_ = color; }
  const Color& endColor() const { return endColor_; }
  void SetEndColor(const Color& color) { endColor_ = color; }
  bool useWorldSpace() const { return useWorldSpace_; }
  void SetUseWorldSpace(bool world) { useWorldSpace_ = world; }
  // Joins the last point back to the first.
  bool loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }

  // Around the points in the object's space (the world-space points brought into it when useWorldSpace).
  Bounds localBounds() const override;
  // Around the points in world space.
  Bounds bounds() const override;

  void CopyTo(Component& clone) const override;

 private:
  bool InRange(int32_t index, const char* operation) const;
  Bounds Around(const Matrix4x4& toSpace) const;

  std::vector<Vector3> positions_;
  float startWidth_ = 1;
  float endWidth_ = 1;
  float widthMultiplier_ = 1;
  Color startColor_ = Color::white();
  Color endColor_ = Color::white();
  bool useWorldSpace_ = true;
  bool loop_ = false;
};

}  // namespace engine
