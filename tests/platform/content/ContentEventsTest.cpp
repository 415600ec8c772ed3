// Interface events bound in content to named methods of named components: a click through the event
// system reaches its handler, every control event gives its handler the argument form it takes, bad
// bindings are reported at load and skipped, and bindings survive cloning.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Instantiate.h"
#include "platform/core/Transform.h"
#include "platform/services/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "support/EngineFixture.h"
#include "support/TestComponents.h"

using engine::GameObject;
using test_support::Handlers;

namespace {

class ContentEventsTest : public test_support::EngineTest {
 protected:
  ContentEventsTest() {
    test_support::RegisterTestTypes();
    engine::Screen::SetResolution(800, 600);
  }
  ~ContentEventsTest() override {
    engine::EventSystem::ResetStatics();
    engine::GraphicRaycaster::ResetStatics();
    engine::Screen::ResetStatics();
  }

  // Builds the document and adds it to the world; the roots in order.
  std::vector<GameObject*> Load(const std::string& text) {
    std::vector<GameObject*> roots;
    EXPECT_TRUE(engine::ContentLoader::BuildScene(text, "hud.json", roots));
    for (GameObject* root : roots) engine().AddToWorld(root, engine().activeScene());
    Frame();
    return roots;
  }

  static Handlers* HandlersOf(GameObject* object) { return object->GetComponent<Handlers>(); }
};

TEST_F(ContentEventsTest, AClickThroughTheEventSystemCallsTheBoundMethod) {
  const auto roots = Load(R"({"objects": [
    {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
    {"name": "Logic", "components": [{"type": "Handlers"}]},
    {"name": "HUD", "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}], "children": [
      {"name": "Settings", "components": [
        {"type": "RectTransform", "properties": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "sizeDelta": [100, 40]}},
        {"type": "Image"},
        {"type": "Button", "events": {"onClick": [
          {"object": "Logic", "component": "Handlers", "method": "OnPressed"},
          {"object": "Logic", "component": "Handlers", "method": "OnComponent"}]}}]}]}]})");
  EXPECT_FALSE(log.Contains("Content:"));
  Handlers* handlers = HandlersOf(roots[1]);
  int heardInCode = 0;
  roots[2]->transform()->GetChild(0)->gameObject()->GetComponent<engine::Button>()->onClick.Subscribe(
      [&] { heardInCode = static_cast<int>(handlers->calls.size()); });

  engine::EventSystem::current()->Click({50, 20});
  EXPECT_EQ(handlers->calls, (std::vector<std::string>{"OnPressed()", "OnComponent(Button Settings)"}));
  EXPECT_EQ(heardInCode, 2) << "bound handlers run before the listeners added in code";
  engine::EventSystem::current()->Click({500, 500});
  EXPECT_EQ(handlers->calls.size(), 2u) << "a click beside the button";
}

TEST_F(ContentEventsTest, EachControlEventGivesItsHandlerWhatItTakes) {
  struct Case {
    const char* control;  // the component on "Control"
    const char* event;
    const char* method;
    std::function<void(GameObject*)> use;
    std::vector<std::string> calls;
  };
  const auto field = [](GameObject* o) { return o->GetComponent<engine::InputField>(); };
  const Case cases[] = {
      {"Button",
       "onClick",
       "OnObject",
       [](GameObject* o) { o->GetComponent<engine::Button>()->Press(); },
       {"OnObject(Control)"}},
      {"Toggle",
       "onValueChanged",
       "OnFlag",
       [](GameObject* o) { o->GetComponent<engine::Toggle>()->Press(); },
       {"OnFlag(false)"}},
      {"Toggle",
       "onValueChanged",
       "OnComponent",
       [](GameObject* o) { o->GetComponent<engine::Toggle>()->Press(); },
       {"OnComponent(Toggle Control)"}},
      {"Slider",
       "onValueChanged",
       "OnAmount",
       [](GameObject* o) { o->GetComponent<engine::Slider>()->SetValue(0.25f); },
       {"OnAmount(0.25)"}},
      {"Dropdown",
       "onValueChanged",
       "OnIndex",
       [](GameObject* o) {
         auto* dropdown = o->GetComponent<engine::Dropdown>();
         dropdown->AddOptions({"Performance", "Quality"});
         dropdown->SetValue(1);
       },
       {"OnIndex(1)"}},
      {"InputField",
       "onSubmit",
       "OnText",
       [field](GameObject* o) {
         field(o)->ActivateInputField();
         field(o)->AppendText("Ann");
         field(o)->Submit();
       },
       {"OnText(Ann)"}},
      // The form of a nickname handler: the field itself.
      {"InputField",
       "onSubmit",
       "OnComponent",
       [field](GameObject* o) {
         field(o)->ActivateInputField();
         field(o)->Submit();
       },
       {"OnComponent(InputField Control)"}},
      {"InputField", "onSelect", "OnText", [field](GameObject* o) { field(o)->ActivateInputField(); }, {"OnText()"}},
      {"InputField",
       "onDeselect",
       "OnPressed",
       [field](GameObject* o) {
         field(o)->ActivateInputField();
         engine::EventSystem::current()->SetSelectedGameObject(nullptr);
       },
       {"OnPressed()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + "." + c.event + " -> " + c.method);
    const auto roots =
        Load(R"({"objects": [
      {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
      {"name": "Logic", "components": [{"type": "Handlers"}]},
      {"name": "Control", "components": [{"type": ")" +
             std::string(c.control) + R"(", "events": {")" + c.event +
             R"(": [{"object": "Logic", "component": "Handlers", "method": ")" + c.method + R"("}]}}]}]})");
    EXPECT_FALSE(log.Contains("Content:"));
    c.use(roots[2]);
    EXPECT_EQ(HandlersOf(roots[1])->calls, c.calls);
    for (GameObject* root : roots) engine::Object::DestroyImmediate(root);
  }
}

TEST_F(ContentEventsTest, BadBindingsAreReportedAtLoadAndTheRestStillBinds) {
  struct Case {
    const char* handler;
    const char* error;
  };
  const Case cases[] = {
      {R"({"object": "Nowhere", "component": "Handlers", "method": "OnPressed"})",
       "Content: hud.json: /objects/1/components/0/events/onClick/0/object: no object at Nowhere in this document"},
      {R"({"object": "Logic", "component": "Handler", "method": "OnPressed"})",
       "Content: hud.json: /objects/1/components/0/events/onClick/0/component: Logic has no Handler"},
      {R"({"object": "Logic", "component": "Handlers", "method": "OnPress"})",
       "Content: hud.json: /objects/1/components/0/events/onClick/0/method: no method OnPress on Handlers"},
      {R"({"object": "Logic", "component": "Handlers", "method": "OnPair"})",
       "Content: hud.json: /objects/1/components/0/events/onClick/0/method: Handlers.OnPair takes (Int32, Int32); "
       "onClick of Button gives (), the control or its object"},
      {R"({"object": "Logic", "component": "Handlers", "method": "OnIndex"})",
       "Content: hud.json: /objects/1/components/0/events/onClick/0/method: Handlers.OnIndex takes (Int32); "
       "onClick of Button gives (), the control or its object"},
      {R"({"object": "Logic", "method": "OnPressed"})",
       "Content: hud.json: /objects/1/components/0/events/onClick/0: expected {\"object\": path, \"component\": "
       "type, \"method\": name}"},
      {R"("Logic.OnPressed")",
       "Content: hud.json: /objects/1/components/0/events/onClick/0: expected {\"object\": path, \"component\": "
       "type, \"method\": name}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    log.Clear();
    const auto roots = Load(R"({"objects": [
      {"name": "Logic", "components": [{"type": "Handlers"}]},
      {"name": "Button", "components": [{"type": "Button", "events": {"onClick": [)" +
                            std::string(c.handler) + R"(,
        {"object": "Logic", "component": "Handlers", "method": "OnPressed"}]}}]}]})");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Content:"), 1u);
    EXPECT_TRUE(log.Contains(c.error));
    roots[1]->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(HandlersOf(roots[0])->calls, (std::vector<std::string>{"OnPressed()"}));
    for (GameObject* root : roots) engine::Object::DestroyImmediate(root);
  }
}

TEST_F(ContentEventsTest, EventsThatDoNotFitAreReported) {
  const auto roots = Load(R"({"objects": [
    {"name": "Logic", "components": [{"type": "Handlers"}]},
    {"name": "Sound", "components": [{"type": "Toggle", "events": {
      "onClick": [{"object": "Logic", "component": "Handlers", "method": "OnPressed"}],
      "onValueChanged": {"object": "Logic", "component": "Handlers", "method": "OnFlag"}}}]},
    {"name": "Plain", "components": [{"type": "Handlers", "events": []}]}]})");
  EXPECT_TRUE(log.Contains("Content: hud.json: /objects/1/components/0/events/onClick: no event onClick on Toggle"));
  EXPECT_TRUE(
      log.Contains("Content: hud.json: /objects/1/components/0/events/onValueChanged: expected a list of "
                   "handlers"));
  EXPECT_TRUE(log.Contains("Content: hud.json: /objects/2/components/0/events: expected an object of event names"));
  roots[1]->GetComponent<engine::Toggle>()->Press();
  EXPECT_TRUE(HandlersOf(roots[0])->calls.empty());
}

TEST_F(ContentEventsTest, ValuesSetByTheDocumentCallNoHandler) {
  const auto roots = Load(R"({"objects": [
    {"name": "Logic", "components": [{"type": "Handlers"}]},
    {"name": "Sound", "components": [{"type": "Toggle", "properties": {"isOn": false},
      "events": {"onValueChanged": [{"object": "Logic", "component": "Handlers", "method": "OnFlag"}]}}]}]})");
  EXPECT_FALSE(roots[1]->GetComponent<engine::Toggle>()->isOn());
  EXPECT_TRUE(HandlersOf(roots[0])->calls.empty());
}

TEST_F(ContentEventsTest, AFailingHandlerIsLoggedAndTheNextOneStillRuns) {
  const auto roots = Load(R"({"objects": [
    {"name": "Logic", "components": [{"type": "Handlers"}]},
    {"name": "Button", "components": [{"type": "Button", "events": {"onClick": [
      {"object": "Logic", "component": "Handlers", "method": "Fail"},
      {"object": "Logic", "component": "Handlers", "method": "OnPressed"}]}}]}]})");
  auto* button = roots[1]->GetComponent<engine::Button>();
  button->Press();
  EXPECT_TRUE(log.Contains("Exception in Handlers.Fail: handler failure"));
  EXPECT_EQ(HandlersOf(roots[0])->calls, (std::vector<std::string>{"OnPressed()"}));

  engine::Object::Destroy(HandlersOf(roots[0]));
  Frame();
  button->Press();  // a destroyed handler is not called
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Exception in"), 1u);
}

TEST_F(ContentEventsTest, ACloneCallsTheHandlersOfItsOwnHierarchy) {
  // A row template: its button tells the row's own handlers and a list outside it.
  const auto roots = Load(R"({"objects": [
    {"name": "List", "components": [{"type": "Handlers"}]},
    {"name": "Row", "components": [{"type": "Handlers"}], "children": [
      {"name": "Pick", "components": [{"type": "Button", "events": {"onClick": [
        {"object": "Row", "component": "Handlers", "method": "OnPressed"},
        {"object": "List", "component": "Handlers", "method": "OnObject"}]}}]}]}]})");
  GameObject* clone = engine::Instantiate(roots[1]);
  GameObject* pick = clone->transform()->GetChild(0)->gameObject();
  pick->SetName("0");
  pick->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(HandlersOf(clone)->calls, (std::vector<std::string>{"OnPressed()"}));
  EXPECT_TRUE(HandlersOf(roots[1])->calls.empty());
  EXPECT_EQ(HandlersOf(roots[0])->calls, (std::vector<std::string>{"OnObject(0)"}))
      << "the clone's own button, handed to the shared list";
}

}  // namespace
