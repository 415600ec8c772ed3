#pragma once
// A layout group that places its children in one column, top to bottom.

#include "platform/ui/LayoutGroup.h"

namespace engine {

class VerticalLayoutGroup final : public LayoutGroup {
  VANTREL_TYPE(VerticalLayoutGroup, LayoutGroup)

 public:
  VerticalLayoutGroup() : LayoutGroup(true) {}
};

}  // namespace engine
