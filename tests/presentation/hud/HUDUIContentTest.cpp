// A scene fills the heads-up display through reflection (references, lists, flags), and the handlers
// are public methods that content bindings call by name, with the control as argument where they take
// one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTypes.h"
#include "devtools/SwarmUI.h"
#include "platform/content/ContentLoader.h"
#include "platform/core/GameObject.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Toggle.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/hud/HUDUI.h"
#include "support/EngineFixture.h"
#include "support/ReceiverStatics.h"

namespace {

// References are written as paths from a root object. The client is inactive, so building the
// scene does not start it. Settings is inactive too, which lets the test tell whether
// OnSettingsClicked opened it, and its Name child must be found all the same.
constexpr const char* kScene = R"({"objects": [
  {"name": "Client", "active": false, "components": [{"type": "ClientBehaviour"}]},
  {"name": "Swarm", "components": [{"type": "SwarmUI"}]},
  {"name": "HUD", "components": [
    {"type": "HUDUI", "properties": {
      "clientBehaviour": "Client", "swarmUI": "Swarm", "canvasSettings": "HUD/Settings",
      "inputFieldNickName": "HUD/Settings/Name", "messageBox": "HUD/Box", "messageBoxText": "HUD/Box/Text",
      "imageFadeOverlay": "HUD/Fade", "allInteractableUIGameObjects": ["HUD/Chat", "HUD/Settings"],
      "demoStatsEnabled": true, "colorFadeTo": "#000000FF"}}],
   "children": [
    {"name": "Settings", "active": false, "children": [{"name": "Name", "components": [{"type": "InputField"}]}]},
    {"name": "Box", "children": [{"name": "Text", "components": [{"type": "UITextLabel"}]}]},
    {"name": "Fade", "components": [{"type": "Image"}]},
    {"name": "Chat", "components": [{"type": "Button"}]}]}
]})";

class HUDUIContentTest : public test_support::EngineTest {
 protected:
  // Static state is cleared first, then the types are registered, since the scene and the method
  // lookup both depend on type information.
  HUDUIContentTest() {
    test_support::ResetReceiverStatics();
    RegisterGameTypes();
  }
  ~HUDUIContentTest() override { test_support::ResetReceiverStatics(); }

  // Searches the reflected methods by name and returns the first match, or null when the name is
  // not registered. Callers assert on the result before using it.
  static const engine::MethodInfo* Method(const std::string& name) {
    for (const engine::MethodInfo* method : HUDUI::StaticType().methods()) {
      if (method->name() == name) return method;
    }
    return nullptr;
  }
};

TEST_F(HUDUIContentTest, SceneFillsTheReferencesAndBindingsReachTheHandlersByName) {
  std::vector<engine::GameObject*> roots;
  // A failed build stops the test here, because the lines below index into roots.
  ASSERT_TRUE(engine::ContentLoader::BuildScene(kScene, "hud.json", roots));
  for (const engine::LogLine& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  // The roots come in the order of the scene's objects: 0 is the client, 1 the swarm and 2 the
  // display. Reordering the JSON means changing these indices.
  auto* hud = roots[2]->GetComponent<HUDUI>();
  ASSERT_NE(hud, nullptr);

  // The scene names only an object, and the loader picks the component that fits the field's type.
  EXPECT_EQ(hud->clientBehaviour.get(), roots[0]->GetComponent<ClientBehaviour>());
  EXPECT_EQ(hud->swarmUI.get(), roots[1]->GetComponent<SwarmUI>());
  ASSERT_NE(hud->inputFieldNickName.get(), nullptr);
  ASSERT_NE(hud->messageBoxText.get(), nullptr);
  EXPECT_EQ(hud->messageBoxText->gameObject()->name(), "Text");
  ASSERT_EQ(hud->allInteractableUIGameObjects.size(), 2u);
  // The list keeps the order written in the scene, so Chat comes before Settings.
  EXPECT_EQ(hud->allInteractableUIGameObjects[0]->name(), "Chat");
  EXPECT_TRUE(hud->demoStatsEnabled);
  // The last two digits are the alpha channel, and FF becomes 1.
  EXPECT_EQ(hud->colorFadeTo, engine::Color(0, 0, 0, 1));

  struct Handler {
    const char* name;
    const engine::TypeInfo* argument;  // null: none
  };
  for (const Handler& h :
       {Handler{"OnSettingsClicked", nullptr}, Handler{"OnChatSubmit", nullptr},
        Handler{"OnMessageBoxOKClicked", nullptr}, Handler{"OnNickNameSubmit", &engine::InputField::StaticType()},
        Handler{"OnSoundSubmit", &engine::Toggle::StaticType()},
        Handler{"OnPeopleRowClicked", &engine::Button::StaticType()}}) {
    SCOPED_TRACE(h.name);
    const engine::MethodInfo* method = Method(h.name);
    ASSERT_NE(method, nullptr);
    // The count is asserted first, so the parameter type below is read only where a parameter
    // exists.
    ASSERT_EQ(method->parameterCount(), h.argument ? 1u : 0u);
    if (h.argument) {
      // Types are compared by address, which works because a type has a single TypeInfo object.
      EXPECT_EQ(&method->parameterType(0), h.argument);
    }
  }
  // Calls the handler the way a content binding would, by name and with no arguments. Settings was
  // built inactive, so finding it active shows that the call reached this display.
  Method("OnSettingsClicked")->Invoke(hud, {});
  EXPECT_TRUE(hud->canvasSettings->activeSelf());
}

}  // namespace
