#include "platform/ui/UITypes.h"

#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectOffset.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/UITextLabel.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "platform/ui/WorldTextLabel.h"

namespace engine {

void RegisterUITypes() {
  RectOffset::StaticType();
  TypeOf<TextAnchor>();
  RectTransform::StaticType();
  LayoutElement::StaticType();
  LayoutGroup::StaticType();
  HorizontalLayoutGroup::StaticType();
  VerticalLayoutGroup::StaticType();
  TextLabel::StaticType();
  WorldTextLabel::StaticType();
  UITextLabel::StaticType();
}

}  // namespace engine
