#pragma once
// Overrides the sizes layout reads from a rectangle's other elements (a label, a group), or takes the
// rectangle out of its parent group's layout. Sizes below 0 are unset and leave the others' values.

#include "platform/core/Component.h"
#include "platform/ui/ILayoutElement.h"

namespace engine {

class LayoutElement final : public Behaviour, public ILayoutElement {
  VANTREL_TYPE(LayoutElement, Behaviour)

 public:
  LayoutElement() = default;

  // The parent's layout group neither places nor counts this rectangle.
  bool ignoreLayout() const { return ignoreLayout_; }
  void SetIgnoreLayout(bool ignore) { ignoreLayout_ = ignore; }

  float minWidth() const override { return minWidth_; }
  void SetMinWidth(float v) { minWidth_ = v; }
  float minHeight() const override { return minHeight_; }
  void SetMinHeight(float v) { minHeight_ = v; }
  float preferredWidth() const override { return preferredWidth_; }
  void SetPreferredWidth(float v) { preferredWidth_ = v; }
  float preferredHeight() const override { return preferredHeight_; }
  void SetPreferredHeight(float v) { preferredHeight_ = v; }
  float flexibleWidth() const override { return flexibleWidth_; }
  void SetFlexibleWidth(float v) { flexibleWidth_ = v; }
  float flexibleHeight() const override { return flexibleHeight_; }
  void SetFlexibleHeight(float v) { flexibleHeight_ = v; }
  // Above the labels' and groups' 0, so a set value overrides theirs.
  int layoutPriority() const override { return layoutPriority_; }
  void SetLayoutPriority(int priority) { layoutPriority_ = priority; }

 private:
  bool ignoreLayout_ = false;
  float minWidth_ = -1;
  float minHeight_ = -1;
  float preferredWidth_ = -1;
  float preferredHeight_ = -1;
  float flexibleWidth_ = -1;
  float flexibleHeight_ = -1;
  int layoutPriority_ = 1;
};

}  // namespace engine
