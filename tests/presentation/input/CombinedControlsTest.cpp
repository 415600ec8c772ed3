// The game's action set: every map, action and binding of its description with the accessors that reach
// them, identifiers, bindings that resolve to real controls and drive their actions, descriptions that
// lack a name, and references that expire with the set.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input/Gamepad.h"
#include "platform/input/InputControlPath.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Mouse.h"
#include "platform/input/Touchscreen.h"
#include "platform/services/LogCapture.h"
#include "presentation/input/CombinedControls.h"

using engine::InputAction;
using engine::InputActionType;
using engine::InputBinding;
using engine::InputSystem;
using engine::Vector2;
using testing::ElementsAreArray;
using testing::HasSubstr;

namespace {

using Accessor = InputAction* (CombinedControls::PlayerActions::*)() const;

// One expected action, compared field by field with the constructed set. The table of these rows
// is also reused to list the names whose removal must make construction fail, so a row serves two
// tests.
struct ActionCase {
  const char* map;
  const char* name;
  Accessor accessor;  // null for the UI map, which has no per-action accessors
  InputActionType type;
  // An empty string here is a real expectation: both trigger rows require an action that declares
  // no control type.
  const char* expectedControl;
  // Expected result of the action's initialStateCheck().
  bool check;
  // Plain bindings as their path, composites as "name=kind", parts as "part:path"; group tags in brackets.
  std::vector<std::string> bindings;
};

using P = CombinedControls::PlayerActions;
constexpr auto Value = InputActionType::Value;
constexpr auto Button = InputActionType::Button;
constexpr auto PassThrough = InputActionType::PassThrough;
// Already bracketed, to match the form in which Describe() appends groups. Being a std::string, it
// lets the Submit and Cancel rows join it to a literal with +.
const std::string kAllGroups = "[Keyboard&Mouse;Gamepad;Touch;Joystick;XR]";

// Row order is part of the expectation: the first test compares it with the order in which the set
// lists its actions, so a new action needs its row at the same position. The table is a
// function-local static, built on the first call and then shared by reference.
const std::vector<ActionCase>& Expected() {
  static const std::vector<ActionCase> cases = {
      {"Player",
       "Move",
       &P::Move,
       Value,
       "Vector2",
       true,
       {"<Gamepad>/leftStick", "WASD=2DVector", "up:<Keyboard>/w", "down:<Keyboard>/s", "left:<Keyboard>/a",
        "right:<Keyboard>/d"}},
      {"Player", "Look_Mouse", &P::Look_Mouse, Value, "Vector2", true, {"<Mouse>/delta"}},
      {"Player", "Look_Stick", &P::Look_Stick, Button, "Button", false, {"<Gamepad>/rightStick"}},
      {"Player", "Look_Touch0", &P::Look_Touch0, Value, "Vector2", true, {"<Touchscreen>/touch0/delta"}},
      {"Player", "Look_Touch1", &P::Look_Touch1, Value, "Vector2", true, {"<Touchscreen>/touch1/delta"}},
      {"Player", "Look_Touch2", &P::Look_Touch2, Value, "Vector2", true, {"<Touchscreen>/touch2/delta"}},
      {"Player", "Button_North", &P::Button_North, Button, "Button", false, {"<Gamepad>/buttonNorth", "<Keyboard>/r"}},
      {"Player", "Button_East", &P::Button_East, Button, "Button", false, {"<Gamepad>/buttonEast", "<Keyboard>/q"}},
      {"Player",
       "Button_South",
       &P::Button_South,
       Button,
       "Button",
       false,
       {"<Gamepad>/buttonSouth", "<Keyboard>/space"}},
      {"Player", "Button_West", &P::Button_West, Button, "Button", false, {"<Gamepad>/buttonWest", "<Keyboard>/e"}},
      {"Player", "DPad_Up", &P::DPad_Up, Button, "Button", false, {"<Gamepad>/dpad/up", "<Keyboard>/1"}},
      {"Player", "DPad_Right", &P::DPad_Right, Button, "Button", false, {"<Gamepad>/dpad/right", "<Keyboard>/2"}},
      {"Player", "DPad_Down", &P::DPad_Down, Button, "Button", false, {"<Gamepad>/dpad/down", "<Keyboard>/3"}},
      {"Player", "DPad_Left", &P::DPad_Left, Button, "Button", false, {"<Gamepad>/dpad/left", "<Keyboard>/4"}},
      {"Player",
       "ThumbStick_Left",
       &P::ThumbStick_Left,
       Button,
       "Button",
       false,
       {"<Gamepad>/leftStickPress", "<Keyboard>/leftShift"}},
      {"Player",
       "ThumbStick_Right",
       &P::ThumbStick_Right,
       Button,
       "Button",
       false,
       {"<Gamepad>/rightStickPress", "<Keyboard>/rightShift"}},
      {"Player",
       "Shoulder_Left",
       &P::Shoulder_Left,
       Button,
       "Button",
       false,
       {"<Gamepad>/leftShoulder", "<Keyboard>/leftAlt"}},
      {"Player",
       "Shoulder_Right",
       &P::Shoulder_Right,
       Button,
       "Button",
       false,
       {"<Gamepad>/rightShoulder", "<Keyboard>/rightAlt"}},
      {"Player",
       "Trigger_Left",
       &P::Trigger_Left,
       Value,
       "",
       true,
       {"<Gamepad>/leftTrigger", "<Keyboard>/leftCtrl", "<Keyboard>/leftMeta"}},
      {"Player",
       "Trigger_Right",
       &P::Trigger_Right,
       Value,
       "",
       true,
       {"<Gamepad>/rightTrigger", "<Keyboard>/rightCtrl", "<Keyboard>/rightMeta"}},
      {"Player", "LMB", &P::LMB, Button, "Button", false, {"<Mouse>/leftButton"}},
      {"Player", "RMB", &P::RMB, Button, "Button", false, {"<Mouse>/rightButton"}},
      {"Player", "Touch0", &P::Touch0, Button, "Button", true, {"<Touchscreen>/touch0/press"}},
      {"Player", "Touch1", &P::Touch1, Button, "Button", true, {"<Touchscreen>/touch1/press"}},
      {"Player", "Touch2", &P::Touch2, Button, "Button", true, {"<Touchscreen>/touch2/press"}},
      {"UI",
       "Navigate",
       nullptr,
       PassThrough,
       "Vector2",
       false,
       {"Gamepad=2DVector",
        "up:<Gamepad>/leftStick/up[;Gamepad]",
        "up:<Gamepad>/rightStick/up[;Gamepad]",
        "down:<Gamepad>/leftStick/down[;Gamepad]",
        "down:<Gamepad>/rightStick/down[;Gamepad]",
        "left:<Gamepad>/leftStick/left[;Gamepad]",
        "left:<Gamepad>/rightStick/left[;Gamepad]",
        "right:<Gamepad>/leftStick/right[;Gamepad]",
        "right:<Gamepad>/rightStick/right[;Gamepad]",
        "<Gamepad>/dpad[;Gamepad]",
        "Joystick=2DVector",
        "up:<Joystick>/stick/up[Joystick]",
        "down:<Joystick>/stick/down[Joystick]",
        "left:<Joystick>/stick/left[Joystick]",
        "right:<Joystick>/stick/right[Joystick]",
        "Keyboard=2DVector",
        "up:<Keyboard>/upArrow[Keyboard&Mouse]",
        "down:<Keyboard>/downArrow[Keyboard&Mouse]",
        "left:<Keyboard>/leftArrow[Keyboard&Mouse]",
        "right:<Keyboard>/rightArrow[Keyboard&Mouse]"}},
      {"UI", "Submit", nullptr, Button, "Button", false, {"*/{Submit}" + kAllGroups}},
      {"UI", "Cancel", nullptr, Button, "Button", false, {"*/{Cancel}" + kAllGroups}},
      {"UI",
       "Point",
       nullptr,
       PassThrough,
       "Vector2",
       true,
       {"<Mouse>/position[Keyboard&Mouse]", "<Pen>/position[Keyboard&Mouse]", "<Touchscreen>/touch*/position[Touch]"}},
      {"UI",
       "Click",
       nullptr,
       PassThrough,
       "Button",
       true,
       {"<Mouse>/leftButton[;Keyboard&Mouse]", "<Pen>/tip[;Keyboard&Mouse]", "<Touchscreen>/touch*/press[Touch]",
        "<XRController>/trigger[XR]"}},
      {"UI", "ScrollWheel", nullptr, PassThrough, "Vector2", false, {"<Mouse>/scroll[;Keyboard&Mouse]"}},
      {"UI", "MiddleClick", nullptr, PassThrough, "Button", false, {"<Mouse>/middleButton[;Keyboard&Mouse]"}},
      {"UI", "RightClick", nullptr, PassThrough, "Button", false, {"<Mouse>/rightButton[;Keyboard&Mouse]"}},
      {"UI", "TrackedDevicePosition", nullptr, PassThrough, "Vector3", false, {"<XRController>/devicePosition[XR]"}},
      {"UI",
       "TrackedDeviceOrientation",
       nullptr,
       PassThrough,
       "Quaternion",
       false,
       {"<XRController>/deviceRotation[XR]"}},
  };
  return cases;
}

// Turns a binding into the notation of the table, so a mismatch prints as readable text. A
// composite named WASD with path 2DVector becomes "WASD=2DVector", and its part named up becomes
// "up:<Keyboard>/w". Groups are copied verbatim, which is why a leading separator survives as
// "[;Gamepad]". The name of a plain binding is dropped and therefore not compared.
std::string Describe(const InputBinding& b) {
  std::string text = b.isComposite ? b.name + "=" + b.path : b.isPartOfComposite ? b.name + ":" + b.path : b.path;
  if (!b.groups.empty()) text += "[" + b.groups + "]";
  return text;
}

// Devices live in static state of InputSystem, so it is reset on both sides of a test. Action sets
// are locals of the test bodies and are destroyed before the fixture's destructor runs the second
// reset.
class CombinedControlsTest : public ::testing::Test {
 protected:
  CombinedControlsTest() { InputSystem::ResetStatics(); }
  ~CombinedControlsTest() override { InputSystem::ResetStatics(); }

  // Adds exactly one device of each kind, so that a path such as "<Gamepad>/buttonSouth" can
  // resolve to a single control. There is no pen, joystick or XR controller, so interface bindings
  // that name those have no device here.
  static void AddDevices() {
    InputSystem::AddDevice<engine::Keyboard>();
    InputSystem::AddDevice<engine::Mouse>();
    InputSystem::AddDevice<engine::Gamepad>();
    InputSystem::AddDevice<engine::Touchscreen>();
  }
  // Returns null both when nothing matches and when several controls do, so an ambiguous path
  // counts as a failure just like an unknown one. Needs AddDevices() first, because the search
  // covers only the devices currently added.
  static engine::InputControl* ControlAt(const std::string& path) {
    const auto found = engine::InputControlPath::FindControls(path, InputSystem::devices());
    return found.size() == 1 ? found[0] : nullptr;
  }
};

// Works from the outside in: first the set and its two maps, then the full ordered list of
// actions, then the details of each action. The table is the reference throughout.
TEST_F(CombinedControlsTest, EveryMapAndActionBindsAsDescribedInOrder) {
  CombinedControls controls;
  ASSERT_EQ(controls.asset()->name(), "CombinedControls");
  ASSERT_EQ(controls.asset()->actionMaps().size(), 2u);
  EXPECT_EQ(controls.Player().Get()->name(), "Player");
  EXPECT_EQ(controls.UI().Get()->name(), "UI");
  // The bindings carry group tags although the set declares no control schemes, so the tags cannot
  // be checked against a scheme list.
  EXPECT_TRUE(controls.controlSchemes().empty());

  std::vector<std::string> declared;
  // Names are qualified by their map, as in "Player/Move", so an action that moved to the other
  // map shows up as a difference.
  for (const InputAction* action : controls.actions())
    declared.push_back(action->actionMap()->name() + "/" + action->name());
  std::vector<std::string> listed;
  for (const ActionCase& c : Expected()) listed.push_back(std::string(c.map) + "/" + c.name);
  // The match covers length and order, so an added, missing or reordered action fails here, before
  // the per-action checks.
  EXPECT_THAT(declared, ElementsAreArray(listed));

  auto player = controls.Player();
  for (const ActionCase& c : Expected()) {
    SCOPED_TRACE(c.name);
    InputAction* action = controls.asset()->FindAction(std::string(c.map) + "/" + c.name);
    ASSERT_NE(action, nullptr);
    // Rows of the UI map hold a null member pointer, and calling through one is undefined
    // behaviour.
    if (c.accessor) {
      // Compares addresses, not names: the accessor must return the very object that the lookup by
      // path finds. This catches an accessor wired to a neighbouring action, such as Touch1
      // returning Touch2.
      EXPECT_EQ((player.*c.accessor)(), action);
    }
    EXPECT_EQ(action->type(), c.type);
    EXPECT_EQ(action->expectedControlType(), c.expectedControl);
    EXPECT_EQ(action->initialStateCheck(), c.check);
    std::vector<std::string> bindings;
    for (const InputBinding* b : action->bindings()) bindings.push_back(Describe(*b));
    // Order matters within a composite as well: its parts are listed directly after the entry that
    // names its kind, and Navigate has two parts for each direction of its Gamepad composite.
    EXPECT_THAT(bindings, ElementsAreArray(c.bindings));
  }
}

// Reads the embedded description as plain JSON instead of constructing the set, so it sees the
// identifiers and optional keys exactly as written.
TEST_F(CombinedControlsTest, IdentifiersAreUniqueAndNothingCarriesInteractionsOrProcessors) {
  const auto document = nlohmann::json::parse(CombinedControls::Json);
  EXPECT_TRUE(document.at("controlSchemes").empty());
  std::set<std::string> ids;
  size_t count = 0;
  // Maps, actions and bindings share one pool of identifiers. The set ignores a repeated insert
  // while the counter still rises, so the ids a, b, b would give a size of 2 against a count of 3.
  // A missing "id" key makes at() throw, which also fails the test.
  const auto note = [&](const nlohmann::json& item) {
    const std::string id = item.at("id").get<std::string>();
    EXPECT_FALSE(id.empty()) << item.dump();
    ids.insert(id);
    ++count;
  };
  for (const auto& map : document.at("maps")) {
    note(map);
    for (const auto& item : map.at("actions")) {
      note(item);
      // value() supplies the empty default when the key is absent, so leaving the key out and
      // writing an empty string both pass.
      EXPECT_EQ(item.value("interactions", ""), "") << item.dump();
      EXPECT_EQ(item.value("processors", ""), "") << item.dump();
    }
    for (const auto& item : map.at("bindings")) {
      note(item);
      EXPECT_EQ(item.value("interactions", ""), "") << item.dump();
      EXPECT_EQ(item.value("processors", ""), "") << item.dump();
    }
  }
  EXPECT_EQ(ids.size(), count);
}

// Drives each binding of the Player map alone through a full press and release, and expects
// exactly one start and one cancel from its action. A misspelt path fails at the lookup, and a
// path to an unsuitable control fails at the counts.
TEST_F(CombinedControlsTest, EveryPlayerBindingReachesAControlThatDrivesItsAction) {
  AddDevices();
  CombinedControls controls;
  controls.Player().Enable();
  for (InputAction* action : controls.Player().Get()->actions()) {
    for (const InputBinding* b : action->bindings()) {
      // The path of a composite is its kind, such as "2DVector", and not a control. Its parts are
      // visited as bindings of their own, so pressing W alone has to start Move.
      if (b->isComposite) continue;
      SCOPED_TRACE(action->name() + " " + b->path);
      engine::InputControl* control = ControlAt(b->path);
      ASSERT_NE(control, nullptr);
      // Declared inside the loop so that the counts belong to one binding; Button_South, for
      // instance, is driven once by the gamepad and once by the space key.
      int started = 0;
      int canceled = 0;
      const auto s = action->started().Subscribe([&](const auto&) { ++started; });
      const auto c = action->canceled().Subscribe([&](const auto&) { ++canceled; });
      // The queued value must have the shape of the control: sticks and deltas take a vector,
      // buttons, keys and triggers a number.
      if (control->isVector())
        InputSystem::QueueValue(*control, Vector2(0.5f, 0.5f));
      else
        InputSystem::QueueValue(*control, 1.0f);
      InputSystem::Update();
      EXPECT_EQ(started, 1);
      // Back to rest, which is what cancels the action and leaves it idle for the next binding of
      // the same action.
      if (control->isVector())
        InputSystem::QueueValue(*control, Vector2());
      else
        InputSystem::QueueValue(*control, 0.0f);
      InputSystem::Update();
      InputSystem::Update();  // deltas fall back to rest on the frame after the movement
      EXPECT_EQ(canceled, 1);
      // The handlers capture counters that die with this iteration. Left subscribed, they would
      // write through dangling references when the action's next binding is driven.
      action->started().Unsubscribe(s);
      action->canceled().Unsubscribe(c);
    }
  }
}

// Look_Stick is declared as a button with a "Button" control type, yet its value must still be
// readable as the complete stick vector, with the sign of each axis kept.
TEST_F(CombinedControlsTest, StickAndKeysReadAsTwoVectors) {
  AddDevices();
  CombinedControls controls;
  auto player = controls.Player();
  player.Enable();
  InputSystem::QueueValue(*ControlAt("<Gamepad>/rightStick"), Vector2(0.25f, -0.5f));
  InputSystem::QueueValue(*ControlAt("<Keyboard>/w"), 1.0f);
  InputSystem::Update();
  EXPECT_EQ(player.Look_Stick()->ReadValue<Vector2>(), Vector2(0.25f, -0.5f));
  // W is the up part of the composite, so a key value of 1 with the other three keys at rest reads
  // as (0, 1).
  EXPECT_EQ(player.Move()->ReadValue<Vector2>(), Vector2(0, 1));
}

// Enables both maps and then disables one, which shows that a switch reaches all actions of its
// own map and none of the other. No devices are needed, since only the enabled flag is read.
TEST_F(CombinedControlsTest, MapsAreEnabledAndDisabledAsAWhole) {
  CombinedControls controls;
  auto player = controls.Player();
  auto ui = controls.UI();
  player.Enable();
  ui.Enable();
  for (const InputAction* action : controls.actions()) EXPECT_TRUE(action->enabled()) << action->name();
  player.Disable();
  for (const InputAction* action : player.Get()->actions()) EXPECT_FALSE(action->enabled()) << action->name();
  for (const InputAction* action : ui.Get()->actions()) EXPECT_TRUE(action->enabled()) << action->name();
}

// Damages the description in one place per pass, once for each map and each action, and requires
// the constructor to throw an exception that quotes the lost name. An action added to the table is
// covered here without further work.
TEST_F(CombinedControlsTest, ADescriptionLackingAnyNameFailsConstruction) {
  engine::LogCapture log;  // the orphaned bindings of a removed action are reported on the way
  // An empty action name stands for the map itself; the two seeded entries cover the maps, and the
  // loop below adds one entry per table row.
  std::vector<std::pair<std::string, std::string>> missing = {{"Player", ""}, {"UI", ""}};
  for (const ActionCase& c : Expected()) missing.emplace_back(c.map, c.name);
  for (const auto& [mapName, actionName] : missing) {
    SCOPED_TRACE(mapName + "/" + actionName);
    // Parsed afresh on each pass, so the damage of earlier passes does not pile up and the
    // reported name can only be the current one.
    auto document = nlohmann::json::parse(CombinedControls::Json);
    for (auto& map : document["maps"]) {
      if (map["name"] != mapName) continue;
      if (actionName.empty()) {
        // The map is renamed, not erased, so its actions and bindings stay in place and only the
        // lookup by name can fail.
        map["name"] = mapName + "_renamed";
        continue;
      }
      auto& actions = map["actions"];
      for (auto it = actions.begin(); it != actions.end(); ++it)
        if ((*it)["name"] == actionName) {
          // Erasing invalidates the iterator, so the loop has to stop here and not advance it.
          actions.erase(it);
          break;
        }
    }
    const std::string lost = actionName.empty() ? mapName : actionName;
    // A try block in place of EXPECT_THROW gives access to the message. An exception of another
    // type is not caught here and fails the test.
    try {
      CombinedControls controls(document.dump());
      ADD_FAILURE() << "constructed without " << lost;
    } catch (const std::invalid_argument& e) {
      // The quotes are part of the match: 'Touch0' is not found inside 'Look_Touch0', so a message
      // about the wrong action cannot pass by accident.
      EXPECT_THAT(e.what(), HasSubstr("'" + lost + "'"));
    }
  }
  // Text that is not JSON must surface as the same exception type as a lost name, so a caller
  // needs only one handler.
  EXPECT_THROW(CombinedControls("{ not json"), std::invalid_argument);
}

// References observe an action without owning it. They resolve while the set lives, and they are
// expired from the start for an action of another set or for null.
TEST_F(CombinedControlsTest, DisposeDropsTheSetAndExpiresItsReferences) {
  CombinedControls controls;
  CombinedControls other;
  InputAction* stick = controls.Player().Look_Stick();
  const InputActionReference reference = controls.Reference(stick);
  // The pointer from lock() is a temporary that is gone after this statement, so it does not keep
  // the action alive past Dispose().
  EXPECT_EQ(reference.lock().get(), stick);
  EXPECT_TRUE(controls.Reference(other.Player().Look_Stick()).expired());
  EXPECT_TRUE(controls.Reference(nullptr).expired());

  controls.Dispose();
  // The reference reports that its action is gone, whereas the raw pointer in stick gives no such
  // sign and must not be dereferenced from here on.
  EXPECT_TRUE(reference.expired());
  EXPECT_EQ(controls.asset(), nullptr);
  // After disposal the accessors still work and return null, so code that holds the set has to
  // check the result instead of expecting an exception.
  EXPECT_EQ(controls.Player().Look_Stick(), nullptr);
  EXPECT_EQ(controls.Player().Get(), nullptr);
  EXPECT_EQ(controls.UI().Get(), nullptr);
  EXPECT_TRUE(controls.actions().empty());
  EXPECT_TRUE(controls.controlSchemes().empty());
  controls.Player().Enable();  // a disposed set has nothing left to switch
  controls.UI().Disable();
}

// Click has bindings for mouse, pen, touch and XR, in different groups. The mask is changed while
// the map is enabled, and the resolved controls must follow at once, without an update in between.
TEST_F(CombinedControlsTest, BindingMaskNarrowsTheInterfaceBindingsToOneGroup) {
  AddDevices();
  CombinedControls controls;
  controls.UI().Enable();
  controls.SetBindingMask("Touch");
  InputAction* click = controls.UI().Get()->FindAction("Click");
  std::vector<engine::InputControl*> touchPresses;
  for (auto* touch : engine::Touchscreen::current()->touches()) touchPresses.push_back(&touch->press());
  EXPECT_THAT(click->controls(), ElementsAreArray(touchPresses));
  // An empty optional lifts the mask, and the mouse button that "Touch" had excluded is resolved
  // again.
  controls.SetBindingMask(std::nullopt);
  EXPECT_THAT(click->controls(), testing::Contains(&engine::Mouse::current()->leftButton()));
}

}  // namespace
