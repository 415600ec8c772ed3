/*
 * Touches the type descriptor of each listed interface type, abstract bases as well as concrete
 * controls, so that reflection knows them by the time content refers to them. The results are
 * discarded; the calls matter for the registration alone.
 */
#include "platform/ui/UITypes.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectOffset.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UITextLabel.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "platform/ui/WorldTextLabel.h"

namespace engine {

// Bases stand ahead of the types derived from them, such as TextLabel before UITextLabel and
// Selectable before Toggle and Slider. A new component needs its own line here.
void RegisterUITypes() {
  RectOffset::StaticType();
  // An enum cannot have a static member function, so it is reached through TypeOf.
  TypeOf<TextAnchor>();
  RectTransform::StaticType();
  LayoutElement::StaticType();
  LayoutGroup::StaticType();
  HorizontalLayoutGroup::StaticType();
  VerticalLayoutGroup::StaticType();
  TextLabel::StaticType();
  WorldTextLabel::StaticType();
  UITextLabel::StaticType();
  TypeOf<RenderMode>();
  Canvas::StaticType();
  GraphicRaycaster::StaticType();
  Graphic::StaticType();
  Image::StaticType();
  Selectable::StaticType();
  Button::StaticType();
  ToggleGroup::StaticType();
  Toggle::StaticType();
  InputField::StaticType();
  Dropdown::StaticType();
  Slider::StaticType();
  ScrollRect::StaticType();
  EventSystem::StaticType();
}

}  // namespace engine
