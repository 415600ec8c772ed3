/*
 * Runs layout over a tree of rectangles in four recursive walks, two for each axis. The size walk
 * handles children before their parent, because a group's totals are built from what its children
 * report. The position walk handles the parent first, because a group divides its own size, which
 * its parent may just have set.
 */
#include "platform/ui/LayoutRebuilder.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/LayoutUtility.h"

namespace engine {
namespace {

template <class Interface, class Visit>
void ForEachEnabled(GameObject& object, Visit visit) {
  for (size_t i = 0; i < object.componentCount(); ++i) {
    Component* component = object.componentAt(i);
    // The interfaces do not derive from Component, so finding them takes a dynamic_cast across the
    // object; a layout group matches both and is visited in both kinds of walk.
    if (auto* typed = dynamic_cast<Interface*>(component); typed && LayoutUtility::IsEnabled(*component)) visit(*typed);
  }
}

template <class Visit>
void ForEachChildRect(const RectTransform& rect, Visit visit) {
  for (Transform* child : rect.transform()->children()) {
    GameObject* object = child->gameObject();
    if (!object->activeSelf()) continue;
    if (auto* childRect = object->GetComponent<RectTransform>()) visit(*childRect);
  }
}

void CalculateSizes(RectTransform& rect, bool horizontal) {
  ForEachChildRect(rect, [&](RectTransform& child) { CalculateSizes(child, horizontal); });
  ForEachEnabled<ILayoutElement>(*rect.gameObject(), [&](ILayoutElement& element) {
    if (horizontal)
      element.CalculateLayoutInputHorizontal();
    else
      element.CalculateLayoutInputVertical();
  });
}

void SetPositions(RectTransform& rect, bool horizontal) {
  ForEachEnabled<ILayoutController>(*rect.gameObject(), [&](ILayoutController& controller) {
    if (horizontal)
      controller.SetLayoutHorizontal();
    else
      controller.SetLayoutVertical();
  });
  ForEachChildRect(rect, [&](RectTransform& child) { SetPositions(child, horizontal); });
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& layoutRoot) {
  CalculateSizes(layoutRoot, true);
  SetPositions(layoutRoot, true);
  // Has to follow the horizontal placement, since elements may derive their height from the width
  // they now have.
  CalculateSizes(layoutRoot, false);
  SetPositions(layoutRoot, false);
}

}  // namespace engine
