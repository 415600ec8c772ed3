#pragma once
// An 800 x 600 screen with an overlay canvas that pointer rays reach, and an event system.

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/services/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "support/InterfaceObjects.h"

namespace ui_test {

class InterfaceTest : public test_support::EngineTest {
 protected:
  InterfaceTest() {
    engine::Screen::ResetStatics();
    engine::Screen::SetResolution(800, 600);
    canvas = MakeCanvas("Canvas");
    events = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  }
  ~InterfaceTest() override {
    engine::EventSystem::ResetStatics();
    engine::GraphicRaycaster::ResetStatics();
    engine::Screen::ResetStatics();
  }

  static engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    engine::GameObject* object = engine::GameObject::Create(name);
    auto* made = object->AddComponent<engine::Canvas>();
    made->SetSortingOrder(sortingOrder);
    object->AddComponent<engine::GraphicRaycaster>();
    return made;
  }

  // An object with a rectangle placed by its bottom-left corner from the parent's bottom-left corner.
  static engine::GameObject* MakeBox(const std::string& name, engine::GameObject* parent, engine::Rect box) {
    return test_support::MakeBox(name, parent, box);
  }

  // A box with an image that pointer rays stop on.
  static engine::Image* MakeImage(const std::string& name, engine::GameObject* parent, engine::Rect box) {
    return MakeBox(name, parent, box)->AddComponent<engine::Image>();
  }

  engine::Canvas* canvas = nullptr;
  engine::EventSystem* events = nullptr;
};

}  // namespace ui_test
