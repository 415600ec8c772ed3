// Reading action sets from their JSON description: maps, actions, bindings with group tags, loud
// lookups, malformed descriptions, and the binding mask and device list that narrow the bindings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "InputFixture.h"
#include "platform/input/Gamepad.h"
#include "platform/input/Keyboard.h"

using engine::InputActionAsset;
using engine::InputActionType;
using engine::InputSystem;
using engine::Key;
using engine::Vector2;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Feeds JSON descriptions to InputActionAsset::FromJson and checks the resulting set, from plain
// lookups to which device controls an action ends up listening to. Most tests share this
// description with two maps, Player and UI, whose bindings refer to actions by name and carry
// group tags split by semicolons. Tests that need live controls add devices to InputSystem, queue
// values and call Update() to have them processed. Submit has three bindings with different tags,
// which makes it the subject for narrowing.
constexpr const char* kSet = R"({
  "name": "Controls",
  "maps": [
    { "name": "Player", "id": "p-1",
      "actions": [
        { "name": "Jump", "type": "Button", "id": "a-1", "expectedControlType": "Button" },
        { "name": "Aim", "type": "Value", "id": "a-2", "expectedControlType": "Vector2", "initialStateCheck": true }
      ],
      "bindings": [
        { "name": "", "id": "b-1", "path": "<Keyboard>/space", "action": "Jump", "groups": "" },
        { "name": "", "id": "b-2", "path": "<Gamepad>/rightStick", "action": "Aim" }
      ] },
    { "name": "UI", "id": "u-1",
      "actions": [ { "name": "Submit", "type": "Button", "id": "a-3" }, { "name": "Point", "type": "PassThrough" } ],
      "bindings": [
        { "path": "<Keyboard>/enter", "action": "Submit", "groups": ";Keyboard&Mouse" },
        { "path": "<Gamepad>/buttonSouth", "action": "Submit", "groups": ";Gamepad" },
        { "path": "<Touchscreen>/touch*/press", "action": "Submit", "groups": "Touch;Joystick" }
      ] }
  ],
  "controlSchemes": [ { "name": "Pad", "bindingGroup": "Gamepad",
                        "devices": [ { "devicePath": "<Gamepad>", "isOptional": false } ] } ]
})";

using AssetTest = input_test::InputTest;

TEST_F(AssetTest, ReadsMapsActionsBindingsAndSchemesInOrder) {
  auto set = InputActionAsset::FromJson(kSet);
  EXPECT_EQ(set->name(), "Controls");
  ASSERT_EQ(set->actionMaps().size(), 2u);
  const auto* player = set->actionMaps()[0];
  EXPECT_EQ(player->name(), "Player");
  EXPECT_EQ(player->id(), "p-1");
  // Goes through the actions of the whole set: those of Player first, then those of UI, each in
  // file order.
  std::vector<std::string> names;
  for (const auto* a : set->actions()) names.push_back(a->name());
  EXPECT_THAT(names, ElementsAre("Jump", "Aim", "Submit", "Point"));

  // The part before the slash names the map. With true a missing name throws, so the pointer can
  // be used without a check.
  const auto* aim = set->FindAction("Player/Aim", true);
  EXPECT_EQ(aim->type(), InputActionType::Value);
  EXPECT_EQ(aim->expectedControlType(), "Vector2");
  EXPECT_TRUE(aim->initialStateCheck());
  EXPECT_EQ(aim->actionMap(), player);
  // Aim's map holds two bindings, but the other one belongs to Jump.
  ASSERT_EQ(aim->bindings().size(), 1u);
  EXPECT_EQ(aim->bindings()[0]->path, "<Gamepad>/rightStick");
  EXPECT_EQ(aim->bindings()[0]->id, "b-2");

  const auto submit = set->FindAction("Submit", true)->bindings();
  ASSERT_EQ(submit.size(), 3u);
  // The leading semicolon in the description does no harm, and the ampersand is part of the tag,
  // not a separator.
  EXPECT_TRUE(submit[0]->HasGroup("Keyboard&Mouse"));
  EXPECT_FALSE(submit[0]->HasGroup(""));
  // Matches the second tag of "Touch;Joystick" and ignores letter case.
  EXPECT_TRUE(submit[2]->HasGroup("joystick"));
  EXPECT_EQ(set->FindAction("Point")->type(), InputActionType::PassThrough);

  ASSERT_EQ(set->controlSchemes().size(), 1u);
  EXPECT_EQ(set->controlSchemes()[0].bindingGroup, "Gamepad");
  EXPECT_EQ(set->controlSchemes()[0].deviceRequirements[0].controlPath, "<Gamepad>");
}

TEST_F(AssetTest, LookupsOfMissingNamesFailLoudlyWhenAsked) {
  auto set = InputActionAsset::FromJson(kSet);
  EXPECT_EQ(set->FindActionMap("Vehicle"), nullptr);
  EXPECT_EQ(set->FindAction("Player/Submit"), nullptr);  // in the other map
  EXPECT_EQ(set->actionMaps()[0]->FindAction("Fly"), nullptr);
  // Runs the call and returns the text of the exception, so the checks below can look for the
  // missing name in it. An exception of another type is not caught and fails the test.
  const auto message = [](const auto& call) {
    try {
      call();
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    // Reached when nothing was thrown; this text contains none of the expected names, so the check
    // fails with a readable message.
    return std::string("no error");
  };
  EXPECT_THAT(message([&] { set->FindActionMap("Vehicle", true); }), HasSubstr("'Vehicle'"));
  EXPECT_THAT(message([&] { set->FindAction("Player/Fly", true); }), HasSubstr("'Player/Fly'"));
  // A lookup on the map itself names both the map and the set it belongs to, which tells apart
  // equal action names in different maps.
  EXPECT_THAT(message([&] { set->actionMaps()[0]->FindAction("Fly", true); }),
              HasSubstr("'Fly' in map 'Player' in 'Controls'"));
}

TEST_F(AssetTest, MalformedDescriptionsAreRefused) {
  // In order: broken JSON, a wrong top-level type, maps that are not a list, a map without a name,
  // two maps of one name, an unknown action type, two actions of one name, a flag that is not a
  // boolean and a path that is not a string.
  const char* cases[] = {
      "{",
      "[]",
      R"({"maps": {}})",
      R"({"maps": [{"actions": []}]})",
      R"({"maps": [{"name": "M"}, {"name": "M"}]})",
      R"({"maps": [{"name": "M", "actions": [{"name": "A", "type": "Toggle"}]}]})",
      R"({"maps": [{"name": "M", "actions": [{"name": "A"}, {"name": "A"}]}]})",
      R"({"maps": [{"name": "M", "actions": [{"name": "A", "initialStateCheck": "yes"}]}]})",
      R"({"maps": [{"name": "M", "bindings": [{"path": 5}]}]})",
  };
  // Syntax errors and wrong content must raise the same exception type, so a caller needs one
  // handler. The JSON is printed to show which case failed.
  for (const char* json : cases) EXPECT_THROW(InputActionAsset::FromJson(json), std::invalid_argument) << json;
}

TEST_F(AssetTest, ABindingNamingNoActionIsReported) {
  // Has to exist before FromJson runs, since the message is logged during reading. Unlike the
  // malformed cases above, this one does not throw.
  engine::LogCapture log;
  auto set =
      InputActionAsset::FromJson(R"({"maps":[{"name":"M","bindings":[{"path":"<Keyboard>/x","action":"Gone"}]}]})");
  EXPECT_TRUE(log.Contains("names no action 'Gone'"));
}

TEST_F(AssetTest, TheBindingMaskAndDeviceListNarrowTheControls) {
  auto* keyboard = InputSystem::AddDevice<engine::Keyboard>();
  auto* pad = InputSystem::AddDevice<engine::Gamepad>();
  // A second pad lets the device list pick between two controls that match the same binding path.
  auto* otherPad = InputSystem::AddDevice<engine::Gamepad>();
  auto set = InputActionAsset::FromJson(kSet);
  auto* submit = set->FindAction("Submit", true);
  submit->Enable();
  // Enter on the keyboard and the south button on both pads. The touch binding adds nothing, as no
  // touchscreen was added.
  EXPECT_EQ(submit->controls().size(), 3u);

  // Applied while the action is enabled, so its controls have to be worked out anew at once. Just
  // the binding tagged Gamepad remains, and it matches both pads.
  set->SetBindingMask("Gamepad");
  EXPECT_THAT(submit->controls(), ElementsAre(&pad->buttonSouth(), &otherPad->buttonSouth()));
  keyboard->QueueKey(Key::Enter, true);
  InputSystem::Update();
  // Enter is masked out, so pressing it must not move the action out of its waiting phase.
  EXPECT_EQ(submit->phase(), engine::InputActionPhase::Waiting);

  // The mask is still set, so both limits apply together and leave the button of one pad.
  set->SetDevices(std::vector<engine::InputDevice*>{otherPad});
  EXPECT_THAT(submit->controls(), ElementsAre(&otherPad->buttonSouth()));

  // Passing nullopt lifts a limit. Both have to go before the three controls from the start come
  // back.
  set->SetBindingMask(std::nullopt);
  set->SetDevices(std::nullopt);
  EXPECT_EQ(submit->controls().size(), 3u);
}

TEST_F(AssetTest, MapsEnableAndDisableAllTheirActions) {
  auto set = InputActionAsset::FromJson(kSet);
  auto* player = set->FindActionMap("Player", true);
  auto* ui = set->FindActionMap("UI", true);
  // Enabling a map switches on its own actions and leaves the other map alone.
  player->Enable();
  EXPECT_TRUE(player->enabled());
  EXPECT_TRUE(set->FindAction("Jump")->enabled());
  EXPECT_TRUE(set->FindAction("Aim")->enabled());
  EXPECT_FALSE(ui->enabled());
  player->Disable();
  EXPECT_FALSE(player->enabled());
  EXPECT_FALSE(set->FindAction("Aim")->enabled());
}

TEST_F(AssetTest, DestroyingAnEnabledSetLeavesTheInputSystemClean) {
  auto* pad = InputSystem::AddDevice<engine::Gamepad>();
  auto set = InputActionAsset::FromJson(kSet);
  int canceled = 0;
  // Counts cancel notifications. The counter is a local captured by reference and outlives the
  // set, so a late call would still be counted.
  set->FindAction("Aim")->canceled().Subscribe([&](const auto&) { ++canceled; });
  set->Enable();
  // Pushes the stick so that Aim is in use when the set is destroyed, the hardest moment to let go
  // of it.
  InputSystem::QueueValue(pad->rightStick(), Vector2(1, 0));
  InputSystem::Update();
  // Destroys the set while it is still enabled, with no Disable() call first.
  set.reset();
  // For a live action, returning the stick to zero would mean a cancel, so a count of 0 shows that
  // the action no longer listens.
  InputSystem::QueueValue(pad->rightStick(), Vector2(0, 0));
  InputSystem::Update();  // would touch the freed actions if they were still registered
  EXPECT_EQ(canceled, 0);
}

}  // namespace
