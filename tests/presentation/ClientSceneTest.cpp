// The shipped "Client" scene: it builds without content errors, starts the analytics service, and hands
// the client behaviour what it expects to find (both camera rigs with their brains and look providers, the
// touch-screen display); a touch anywhere on the move stick is interface input, and the first navigation or
// submit input reaches the interface state. Its heads-up display has every reference filled and every
// control bound, works through clicks, shows its groups by UI mode and platform, and stays on the screen
// of a desktop window and of a phone held either way; and its settings dialog offers the statistics upload.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "diagnostics/AndroidUtility.h"
#include "diagnostics/ClientAnalytics.h"
#include "events/EventComponentSetProperty.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Touchscreen.h"
#include "platform/reflection/PersistentCall.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/services/Application.h"
#include "platform/services/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/TextLabel.h"
#include "presentation/ClientBehaviour.h"
#include "presentation/TouchScreenUI.h"
#include "presentation/hud/HUDUI.h"
#include "presentation/input/CombinedLookInputProvider.h"
#include "presentation/ui/ActiveOnTouchScreen.h"
#include "presentation/ui/ActiveOnUIState.h"
#include "presentation/ui/UIState.h"
#include "replication/ClientState.h"
#include "replication/SceneState.h"
#include "support/ClientSceneFixture.h"

namespace {

// Stands in for the real alert dialog. It keeps the description of each request and drops the
// callback, so no button is ever answered and a test sees the question without whatever would
// follow the answer.
class RecordingAlertDialog final : public AlertDialogBackend {
 public:
  void Show(const AlertDialogRequest& request, std::function<void(int)>) override {
    descriptions.push_back(request.description);
  }
  std::vector<std::string> descriptions;
};

class ClientSceneTest : public test_support::ClientSceneFixture {};

TEST_F(ClientSceneTest, BuildsWithoutContentErrorsAndWiresTheRigs) {
  Start();

  // Only error lines that start with "Content:" fail the test; errors from other sources are not
  // its concern.
  for (const engine::LogLine& line : log.lines()) {
    EXPECT_FALSE(line.level == engine::LogLevel::Error && line.text.starts_with("Content:")) << line.text;
  }
  auto* client = engine::FindObjectOfType<ClientBehaviour>();
  ASSERT_NE(client, nullptr);
  // Both rigs have to exist before the loop below, which calls GetComponent and name on them; a
  // null one ends the test here.
  ASSERT_NE(client->objCamera.get(), nullptr);
  ASSERT_NE(client->objCameraSpectator.get(), nullptr);
  // The player camera and the spectator camera must carry the same three components, and the rig's
  // name in the message tells which one lacks something.
  for (engine::GameObject* rig : {client->objCamera.get(), client->objCameraSpectator.get()}) {
    EXPECT_NE(rig->GetComponent<engine::FreeLookCamera>(), nullptr) << rig->name();
    EXPECT_NE(rig->GetComponent<engine::CameraBrain>(), nullptr) << rig->name();
    EXPECT_NE(rig->GetComponent<CombinedLookInputProvider>(), nullptr) << rig->name();
  }
  EXPECT_NE(client->touchScreenUI.get(), nullptr);
  EXPECT_NE(client->hudUI.get(), nullptr);
}

// Without it every connection event only prints "Analytics not initialized, skipping ..." on the console.
TEST_F(ClientSceneTest, StartsTheAnalyticsService) {
  engine::SceneManager::LoadScene("Client");
  Frames(2);
  EXPECT_TRUE(ClientAnalytics::analyticsInitialized);
  // An event is sent on purpose: without one, nothing would have had a reason to print the "not
  // initialized" line, and the log check would prove little.
  ClientAnalytics::EventConnectionEstablished();
  EXPECT_FALSE(log.Contains("Analytics not initialized"));
}

TEST_F(ClientSceneTest, ATouchAnywhereOnTheMoveStickIsNoWorldInput) {
  // The stick's ring is centred 160 pixels from the bottom-left corner, 200 across; its knob 90 across.
  struct Case {
    // The stick spans 100 pixels around (160, 160) and its knob 45. The point (75, 160) lies 85 to
    // the left of the centre, so it is on the ring but off the knob.
    const char* where;
    engine::Vector2 at;
    // True where the touch should reach the world input state, false where the interface should
    // keep it.
    bool reported;
  };
  const Case cases[] = {
      {"the ring outside the knob", {75, 160}, false},
      {"the knob", {160, 160}, false},
      {"the open view", {540, 1200}, true},
  };
  auto* touchscreen = engine::InputSystem::AddDevice<engine::Touchscreen>();
  ClientBehaviour* client = Start();
  // A reference to the client's live input state, so each frame's result can be read here and the
  // fields can be reset between cases.
  InputState& input = client->clientState->inputState;
  int finger = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // The position (-1, -1) marks "no touch". Resetting it for each case keeps a position left by
    // an earlier one from deciding the check on touchNow below.
    input.touchNow = input.touchBegin = {-1, -1};
    touchscreen->QueueTouch(finger, engine::TouchPhase::Began, c.at);
    Frame();
    EXPECT_TRUE(client->touch0);
    // The client notices the touch in every case; what differs is its owner. The interface flag
    // and the tracking flag must be opposites, and slot 14 of buttonDown goes with tracking.
    EXPECT_EQ(client->touch0UI, !c.reported);
    EXPECT_EQ(client->touch0Tracking, c.reported);
    EXPECT_EQ(input.buttonDown[14] != 0, c.reported);
    // The finger is dragged a little to show that ownership lasts. From (75, 160) it goes to (95,
    // 180), still on the ring, and touchNow must stay at (-1, -1); in the open view touchNow must
    // take a position.
    touchscreen->QueueTouch(finger, engine::TouchPhase::Moved, c.at + engine::Vector2(20, 20));
    Frame();
    EXPECT_EQ(input.touchNow.Equals({-1, -1}), !c.reported);
    // The touch ends under the id it began with, and only then does the id go up, so the next case
    // is a new finger. The frames after it let the client handle the end before another touch
    // begins.
    touchscreen->QueueTouch(finger++, engine::TouchPhase::Ended, c.at);
    Frames(2);
  }
}

TEST_F(ClientSceneTest, TheFirstNavigationOrSubmitInputEnablesMenuSelection) {
  struct Case {
    const char* input;
    engine::Key key;
  };
  const Case cases[] = {{"arrow key", engine::Key::DownArrow}, {"enter", engine::Key::Enter}};
  auto* keyboard = engine::InputSystem::AddDevice<engine::Keyboard>();
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The flag is static and stays set after the first case, so each case clears it, and the log
    // with it, to make the count of one below apply to this key alone.
    UIState::navigated = false;
    log.Clear();
    // A frame without input comes first, to show that the flag does not turn on by itself.
    Frame();
    EXPECT_FALSE(UIState::navigated);
    // Press and release are queued for separate frames, so the key is down for a whole frame and
    // up again before the next case starts.
    keyboard->QueueKey(c.key, true);
    Frame();
    keyboard->QueueKey(c.key, false);
    Frame();
    EXPECT_TRUE(UIState::navigated);
    // Exactly one line is allowed over both frames: the message belongs to the change of the flag,
    // not to each input.
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Navigate detected, enabling menu auto-select on open."), 1u);
  }
}

TEST_F(ClientSceneTest, TheSettingsDialogsUploadButtonAsksBeforeUploadingTheStatistics) {
  // Shared between the test and the static backend slot, so the test can read the recorded
  // descriptions after the button press.
  auto dialog = std::make_shared<RecordingAlertDialog>();
  AndroidUtility::alertDialogBackend = dialog;
  ClientBehaviour* client = Start();
  client->hudUI->OpenSettings();
  engine::GameObject* upload = engine::GameObject::Find("HUD/Canvas/Settings/Panel/UploadStats");
  ASSERT_NE(upload, nullptr);
  upload->GetComponent<engine::Button>()->Press();
  // One press must ask exactly once. This has to stop the test on failure, because the next line
  // reads entry 0.
  ASSERT_EQ(dialog->descriptions.size(), 1u);
  EXPECT_TRUE(dialog->descriptions[0].starts_with("Upload Stats:\n")) << dialog->descriptions[0];
  // The backend sits in a static member, which would otherwise outlast this test and its dialog.
  AndroidUtility::ResetStatics();
}

// Where the object's rectangle is on the screen, in pixels.
engine::Rect ScreenRect(const engine::GameObject* object) {
  // An object without a RectTransform gives a default rectangle instead of a null access.
  const auto* rect = object->GetComponent<engine::RectTransform>();
  return rect ? engine::Canvas::ScreenRectOf(*rect) : engine::Rect{};
}

// A scroll view's content moves inside the view, which clips it.
bool InsideScrollView(const engine::GameObject* object) {
  // The search starts at the parent, so the scroll view itself does not count as inside; its own
  // frame must still fit the screen, and only what it holds is exempt.
  for (const engine::GameObject* above = object->parentObject(); above; above = above->parentObject())
    if (above->GetComponent<engine::ScrollRect>()) return true;
  return false;
}

TEST_F(ClientSceneTest, EveryHUDReferenceIsFilledAndEveryControlIsBoundToItsHandler) {
  ClientBehaviour* client = Start();
  HUDUI* hud = client->hudUI.get();
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(HUDUI::instance.get(), hud);
  // The value must hold an object pointer, and that pointer must not be null. A value of another
  // type gives a null result from get and counts as unresolved.
  const auto resolved = [](const engine::Value& value) {
    const auto* object = value.get<engine::Reflected*>();
    return object && *object;
  };
  // Filled by the HUD while it runs.
  const std::set<std::string> runtimeLists{"buttonPeopleRows", "peopleNameTags"};
  for (const engine::PropertyInfo* field : HUDUI::StaticType().properties()) {
    // Fields inherited from base classes are left out; only those HUDUI declares itself have to be
    // filled by the scene.
    if (&field->declaringType() != &HUDUI::StaticType()) continue;
    SCOPED_TRACE(field->name());
    if (field->isList()) {
      const size_t count = field->GetCount(hud);
      // Works in both directions: the two runtime lists must still be empty, and every other list
      // must have at least one entry. A new list that the HUD fills while running has to be added
      // to runtimeLists.
      EXPECT_EQ(count == 0, runtimeLists.contains(field->name()));
      for (size_t i = 0; i < count; ++i) EXPECT_TRUE(resolved(field->GetElement(hud, i))) << "entry " << i;
    } else if (field->propertyType().kind() == engine::TypeKind::Class) {
      EXPECT_TRUE(resolved(field->GetValue(hud)));
    }
  }
  EXPECT_NE(client->dropdownGraphicsQuality.get(), nullptr);
  EXPECT_NE(client->labelGraphicsQuality.get(), nullptr);

  // The handlers the scene binds, by how many controls call each.
  std::map<std::string, int> bound;
  // Holds object names, so several unbound controls with the same name appear as one entry.
  std::set<std::string> unbound;
  for (engine::Selectable* control : engine::FindObjectsOfType<engine::Selectable>(true)) {
    int calls = 0;
    for (const engine::EventInfo* event : control->GetType().events()) {
      // A control may have several events, and each event several calls. Every call is counted
      // under the type that declares the method, so two controls calling one handler give that
      // entry a count of 2.
      for (const engine::PersistentCall& call : event->PersistentCalls(control)) {
        ++bound[call.method->declaringType().name() + "." + call.method->name()];
        ++calls;
      }
    }
    if (calls == 0) unbound.insert(control->gameObject()->name());
  }
  const std::map<std::string, int> handlers{{"HUDUI.OnShowClicked", 1},
                                            {"HUDUI.OnSettingsClicked", 1},
                                            {"HUDUI.OnAboutClicked", 1},
                                            {"HUDUI.OnCreditsClicked", 1},
                                            {"HUDUI.OnPeopleClicked", 1},
                                            {"HUDUI.OnInfoClicked", 1},
                                            {"HUDUI.OnJoinClicked", 1},
                                            {"HUDUI.OnNickNameContinueToJoin", 1},
                                            {"HUDUI.OnNickNameSubmit", 2},
                                            {"HUDUI.OnSpectateClicked", 1},
                                            {"HUDUI.OnDisconnectClicked", 1},
                                            {"HUDUI.OnShareClicked", 1},
                                            {"HUDUI.OnDiscordClicked", 1},
                                            {"HUDUI.OnSupportClicked", 1},
                                            {"HUDUI.OnSoundSubmit", 1},
                                            {"HUDUI.OnMessageBoxOKClicked", 1},
                                            {"HUDUI.OnMessageBoxCancelClicked", 1},
                                            {"HUDUI.OnChatIconClicked", 1},
                                            {"HUDUI.OnChatOpen", 1},
                                            {"HUDUI.OnChatClose", 1},
                                            {"HUDUI.OnChatSubmit", 1},
                                            {"HUDUI.CloseSettings", 1},
                                            {"HUDUI.CloseAbout", 1},
                                            {"HUDUI.CloseCredits", 1},
                                            {"HUDUI.ClosePeople", 1},
                                            {"ClientBehaviour.OnQualityChanged", 1},
                                            {"ClientStats.UploadStats", 1},
                                            {"UIState.OnClickedHandler", 1}};
  // The maps must match entirely, so a handler bound in the scene but missing from the table fails
  // just as a lost binding does. Binding a new control means adding its handler or raising its
  // count.
  EXPECT_EQ(bound, handlers);
  // The row template gets its handler when the list copies it; the HUD reads the hide toggles.
  EXPECT_EQ(unbound, (std::set<std::string>{"Row", "HideTouchscreen", "HideChatText", "HideNames", "HideUIButtons"}));
}

TEST_F(ClientSceneTest, InterfaceGroupsFollowTheUIModeAndThePlatform) {
  ClientBehaviour* client = Start();
  // As once a world has loaded.
  for (const bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "phone" : "desktop");
    // The desktop runs first and the phone last, so the mode checks further down run with the
    // mobile platform set.
    engine::Application::SetMobilePlatform(mobile);
    // Called by hand after the platform changes, so that the groups are set again for the new
    // platform.
    UIState::OnSceneLoaded();
    // The search has to return inactive objects too: on the desktop the groups are all hidden, and
    // the list must still not be empty.
    const auto groups = engine::FindObjectsOfType<ActiveOnTouchScreen>(true);
    EXPECT_FALSE(groups.empty());
    for (const ActiveOnTouchScreen* group : groups) EXPECT_EQ(group->gameObject()->activeSelf(), mobile);
  }
  // The modes below are set on the client's state, so the interface must be watching that same
  // object or the groups would not follow.
  ASSERT_EQ(UIState::clientState, client->clientState.get());
  for (const ClientUIMode mode : {ClientUIMode::Alive, ClientUIMode::Dead, ClientUIMode::Replay,
                                  ClientUIMode::Spectating, ClientUIMode::UIHidden, ClientUIMode::ModelDialog}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // No frame runs between this call and the checks, so the groups have to switch within the call
    // itself.
    client->clientState->SetClientUIMode(mode);
    int shown = 0;
    for (const ActiveOnUIState* group : engine::FindObjectsOfType<ActiveOnUIState>(true)) {
      EXPECT_EQ(group->gameObject()->activeSelf(), group->activeUIMode == mode) << group->gameObject()->name();
      shown += group->activeUIMode == mode ? 1 : 0;
    }
    // Without this count, a mode that no group belongs to would pass, since hiding every group
    // satisfies the check above.
    EXPECT_GT(shown, 0) << "no group for this mode";
  }
}

TEST_F(ClientSceneTest, OnADesktopWindowAndAPhoneEitherWayTheSettingsButtonWorksAndTheHUDStaysOnScreen) {
  struct Case {
    const char* screen;
    int width;
    int height;
  };
  const Case cases[] = {{"desktop window", 1280, 720},
                        {"small desktop window", 1024, 576},
                        {"phone, portrait", 1080, 2400},
                        {"phone, landscape", 2400, 1080}};
  ClientBehaviour* client = Start();
  HUDUI* hud = client->hudUI.get();
  engine::EventSystem* events = engine::EventSystem::current();
  ASSERT_NE(events, nullptr);
  // The chat lines take their place for a shown interface once a scene has loaded.
  SceneState::loadedScene = true;
  // Two players give the people list two rows, the fewest that can show whether rows are stacked
  // or lie on top of each other.
  VantrelSync::EventComponentSetProperty::mapNicknames = {{1, "Ann"}, {2, "Bo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    engine::Screen::SetResolution(c.width, c.height);
    // The frame lets the layout take up the new size before any rectangle is read.
    Frame();

    const engine::Vector2 settingsButton = ScreenRect(hud->buttonShowSettings).center();
    // Clicks by screen position, not by calling the handler, so whatever lies on top gets the
    // click. The second click at the same point must close the dialog, which fails if the open
    // dialog covers the button.
    events->Click(settingsButton);
    EXPECT_TRUE(hud->canvasSettings->activeSelf());
    events->Click(settingsButton);
    EXPECT_FALSE(hud->canvasSettings->activeSelf());

    // Opened before the bounds check, so the people dialog is measured while it is in use, at
    // every screen size.
    hud->OpenPeople();
    ASSERT_EQ(hud->buttonPeopleRows.size(), 2u);
    const engine::Rect first = ScreenRect(hud->buttonPeopleRows[0]->gameObject());
    const engine::Rect second = ScreenRect(hud->buttonPeopleRows[1]->gameObject());
    // Screen y grows upwards from the bottom edge, so "below" means the top of the second row is
    // at or under the bottom of the first. If the first spans 400 to 440, the second may reach 400
    // at most.
    EXPECT_LE(second.yMax(), first.yMin()) << "the second row is not below the first";
    EXPECT_EQ(hud->buttonPeopleRows[1]->gameObject()->GetComponentInChildren<engine::TextLabel>()->text(), "Bo");

    const engine::Rect screen(0, 0, static_cast<float>(c.width), static_cast<float>(c.height));
    for (const char* root : {"HUD", "TouchScreen"}) {
      // Inactive rectangles are asked for as well, so dialogs that are closed at the moment must
      // also fit.
      for (const engine::RectTransform* rect :
           engine::GameObject::Find(root)->GetComponentsInChildren<engine::RectTransform>(true)) {
        if (InsideScrollView(rect->gameObject())) continue;
        const engine::Rect on = engine::Canvas::ScreenRectOf(*rect);
        // Touching the edge is allowed: in the 1280 by 720 window, a rectangle from (0, 0) to
        // (1280, 720) still passes.
        EXPECT_TRUE(on.xMin() >= screen.xMin() && on.yMin() >= screen.yMin() && on.xMax() <= screen.xMax() &&
                    on.yMax() <= screen.yMax())
            << SceneState::GetFullNamePath(rect->gameObject()) << " at (" << on.x << ", " << on.y << ") size ("
            << on.width << ", " << on.height << ")";
      }
    }
    // Closed again so that each screen size starts from the same state and the list must once more
    // open with exactly two rows.
    hud->ClosePeople();
  }
}

}  // namespace
