#pragma once
// Lays out a rectangle and everything below it at once: horizontally first (sizes bottom-up, then
// positions top-down), then vertically the same way, so heights can depend on the widths just given.
// The walk follows the children that are active themselves, like the layout groups.

#include "platform/ui/RectTransform.h"

namespace engine {

class LayoutRebuilder {
 public:
  static void ForceRebuildLayoutImmediate(RectTransform& layoutRoot);
};

}  // namespace engine
