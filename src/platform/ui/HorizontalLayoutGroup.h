#pragma once
// A layout group that places its children in one row, left to right.

#include "platform/ui/LayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup final : public LayoutGroup {
  VANTREL_TYPE(HorizontalLayoutGroup, LayoutGroup)

 public:
  HorizontalLayoutGroup() : LayoutGroup(false) {}
};

}  // namespace engine
