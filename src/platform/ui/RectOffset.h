#pragma once
// Insets from the four edges of a rectangle (a layout group's padding), in interface units.

#include "platform/reflection/Reflected.h"

namespace engine {

struct RectOffset final : Reflected {
  VANTREL_TYPE(RectOffset, Reflected)

 public:
  RectOffset() = default;
  RectOffset(int left0, int right0, int top0, int bottom0) : left(left0), right(right0), top(top0), bottom(bottom0) {}

  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;

  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

}  // namespace engine
