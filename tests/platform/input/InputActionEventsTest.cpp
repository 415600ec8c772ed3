// An action's notifications reach handlers bound in content: the action is named by map and action or by
// action name alone, and only while the component is enabled.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Gamepad.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionEvents.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "support/EngineFixture.h"
#include "support/TestComponents.h"

using engine::InputSystem;
using engine::Key;
using engine::Vector2;
using test_support::Handlers;

namespace {

// Two maps with an action of the same name, so a map-qualified name must tell them apart.
constexpr const char* kActions = R"({"name": "Controls", "maps": [
  {"name": "Player", "actions": [{"name": "Navigate", "type": "PassThrough"}],
   "bindings": [{"path": "<Gamepad>/leftStick", "action": "Navigate"}]},
  {"name": "UI", "actions": [{"name": "Navigate", "type": "PassThrough"}, {"name": "Submit", "type": "Button"}],
   "bindings": [{"path": "<Gamepad>/leftStick", "action": "Navigate"},
                {"path": "<Keyboard>/enter", "action": "Submit"}]}]})";

class InputActionEventsTest : public test_support::EngineTest {
 protected:
  InputActionEventsTest() {
    InputSystem::ResetStatics();
    test_support::RegisterTestTypes();
    keyboard = InputSystem::AddDevice<engine::Keyboard>();
    gamepad = InputSystem::AddDevice<engine::Gamepad>();
    actions = engine::InputActionAsset::FromJson(kActions);
    actions->Enable();
    std::vector<engine::GameObject*> roots;
    EXPECT_TRUE(engine::ContentLoader::BuildScene(R"({"objects": [
      {"name": "Client", "components": [{"type": "Handlers"}]},
      {"name": "EventSystem", "components": [
        {"type": "InputActionEvents", "properties": {"action": "UI/Navigate"}, "events": {
          "performed": [{"object": "Client", "component": "Handlers", "method": "OnContext"}]}},
        {"type": "InputActionEvents", "properties": {"action": "Submit"}, "events": {
          "started": [{"object": "Client", "component": "Handlers", "method": "OnContext"}],
          "performed": [{"object": "Client", "component": "Handlers", "method": "OnContext"}],
          "canceled": [{"object": "Client", "component": "Handlers", "method": "OnContext"}]}}]}]})",
                                                  "client.json", roots));
    EXPECT_FALSE(log.Contains("Content:"));
    for (engine::GameObject* root : roots) engine().AddToWorld(root, engine().activeScene());
    handlers = roots[0]->GetComponent<Handlers>();
    navigate = roots[1]->GetComponent<engine::InputActionEvents>();
  }
  ~InputActionEventsTest() override {
    actions.reset();
    InputSystem::ResetStatics();
  }

  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(handlers->calls);
    return taken;
  }

  engine::Keyboard* keyboard = nullptr;
  engine::Gamepad* gamepad = nullptr;
  std::unique_ptr<engine::InputActionAsset> actions;
  Handlers* handlers = nullptr;
  engine::InputActionEvents* navigate = nullptr;
};

TEST_F(InputActionEventsTest, TheNamedActionOfItsMapReachesTheHandlerWithItsContext) {
  InputSystem::QueueValue(gamepad->leftStick(), Vector2(0, -1));
  Frame();
  EXPECT_EQ(Take(), (std::vector<std::string>{"OnContext(Navigate performed)"}))
      << "the Player map's action of the same name is not the one named";

  keyboard->QueueKey(Key::Enter, true);
  Frame();
  keyboard->QueueKey(Key::Enter, false);
  Frame();
  EXPECT_EQ(Take(), (std::vector<std::string>{"OnContext(Submit started)", "OnContext(Submit performed)",
                                              "OnContext(Submit canceled)"}));
}

TEST_F(InputActionEventsTest, ADisabledComponentOrADisabledActionTellsNothing) {
  navigate->SetEnabled(false);
  InputSystem::QueueValue(gamepad->leftStick(), Vector2(1, 0));
  Frame();
  EXPECT_TRUE(Take().empty());

  navigate->SetEnabled(true);
  actions->Disable();
  InputSystem::QueueValue(gamepad->leftStick(), Vector2(0, 1));
  Frame();
  EXPECT_TRUE(Take().empty());
}

}  // namespace
