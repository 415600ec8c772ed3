// The client state's UI mode switches the interface groups, but only for the registered client state
// and only once the scene's components have been collected; touch-screen groups show on phones only,
// text-dependent objects follow their texts every frame, a kept visible selection stays, and clicked
// buttons go to the server by name.

#include <gtest/gtest.h>

#include <string>

#include "events/EventClientUIAction.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/services/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UITextLabel.h"
#include "presentation/ui/ActiveOnTextNotEmpty.h"
#include "presentation/ui/ActiveOnTouchScreen.h"
#include "presentation/ui/ActiveOnUIState.h"
#include "presentation/ui/UIState.h"
#include "replication/ClientState.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

// Three groups cover the cases: one for Alive, one shown for Dead, and one for Dead that starts
// inactive. The groups are only found by UIState::OnSceneLoaded, so each test decides when, or
// whether, collection happens.
class UIStateTest : public test_support::EngineTest {
 protected:
  UIStateTest() {
    alive = Group("AliveMenu", ClientUIMode::Alive);
    dead = Group("DeadMenu", ClientUIMode::Dead);
    hiddenDead = Group("DeadHint", ClientUIMode::Dead);
    hiddenDead->SetActive(false);
  }
  // UIState keeps its registration, lists and navigation flag in statics, so they outlive the
  // objects of a test and have to be cleared here.
  ~UIStateTest() override {
    UIState::ResetStatics();
    engine::EventSystem::ResetStatics();
    engine::Application::ResetStatics();
  }

  // The group starts active whatever its mode; nothing is applied until the mode is set after
  // collection.
  static GameObject* Group(const char* name, ClientUIMode mode) {
    GameObject* object = GameObject::Create(name);
    object->AddComponent<ActiveOnUIState>()->activeUIMode = mode;
    return object;
  }

  static engine::Button* ButtonIn(GameObject* group, const std::string& name) {
    GameObject* object = GameObject::Create(name);
    object->transform()->SetParent(group->transform(), false);
    return object->AddComponent<engine::Button>();
  }

  GameObject* alive;
  GameObject* dead;
  GameObject* hiddenDead;
};

TEST_F(UIStateTest, NothingSwitchesBeforeTheComponentsAreCollected) {
  // Applied to collected groups, this would hide AliveMenu and show DeadHint; both staying put
  // shows that the call had no list to work on.
  UIState::SetUIState(ClientUIMode::Dead);
  EXPECT_TRUE(alive->activeSelf());
  EXPECT_FALSE(hiddenDead->activeSelf());
}

TEST_F(UIStateTest, ShowsExactlyTheGroupsOfTheModeInactiveOnesIncluded) {
  UIState::OnSceneLoaded();
  UIState::SetUIState(ClientUIMode::Dead);
  EXPECT_FALSE(alive->activeSelf());
  EXPECT_TRUE(dead->activeSelf());
  EXPECT_TRUE(hiddenDead->activeSelf());
  // No group is made for Spectating, so every group must go, including those just shown.
  UIState::SetUIState(ClientUIMode::Spectating);
  EXPECT_FALSE(alive->activeSelf());
  EXPECT_FALSE(dead->activeSelf());
}

// Two client states exist, but only the one in UIState::clientState may switch groups. The second
// half destroys a UIState component and checks which statics go with it: the registration and the
// collected text list are dropped, while the navigation flag stays.
TEST_F(UIStateTest, OnlyTheRegisteredClientStateDrivesTheInterface) {
  UIState::OnSceneLoaded();
  ClientState shown;
  ClientState other;
  UIState::clientState = &shown;
  other.SetClientUIMode(ClientUIMode::Dead);
  EXPECT_TRUE(alive->activeSelf());
  shown.SetClientUIMode(ClientUIMode::Dead);
  EXPECT_FALSE(alive->activeSelf());
  EXPECT_TRUE(dead->activeSelf());

  // The registration and the list go with the component.
  GameObject* holder = GameObject::Create("UI");
  holder->AddComponent<UIState>();
  UIState::navigated = true;
  // Destroy takes effect in the frame that follows, so the statics are checked only after Frame.
  engine::Object::Destroy(holder);
  Frame();
  EXPECT_EQ(UIState::clientState, nullptr);
  EXPECT_FALSE(UIState::listActiveOnTextNotEmpty.has_value());
  EXPECT_TRUE(UIState::navigated);
  // With the registration gone, this state's mode no longer reaches the groups, and AliveMenu
  // stays hidden as the earlier Dead mode left it.
  shown.SetClientUIMode(ClientUIMode::Alive);
  EXPECT_FALSE(alive->activeSelf());
}

TEST_F(UIStateTest, TouchScreenGroupsShowExactlyOnPhones) {
  for (const bool mobile : {true, false}) {
    SCOPED_TRACE(mobile ? "phone" : "desktop");
    engine::Application::SetMobilePlatform(mobile);
    GameObject* stick = GameObject::Create("Stick");
    stick->AddComponent<ActiveOnTouchScreen>();
    // Starts in the opposite of the expected state, so OnSceneLoaded has to switch it in both
    // rounds.
    stick->SetActive(!mobile);
    UIState::OnSceneLoaded();
    EXPECT_EQ(stick->activeSelf(), mobile);
    // Removed at once, so the next round's collection finds only its own stick.
    engine::Object::DestroyImmediate(stick);
  }
}

// The UIState component does the work each frame, but only on the list that OnSceneLoaded
// collects. Until then the background stays shown even though its text is empty.
TEST_F(UIStateTest, TextDependentObjectsFollowTheirTextsEveryFrame) {
  GameObject::Create("UI")->AddComponent<UIState>();
  GameObject* label = GameObject::Create("Chat");
  auto* text = label->AddComponent<engine::UITextLabel>();
  GameObject* background = GameObject::Create("ChatBackground");
  background->AddComponent<ActiveOnTextNotEmpty>()->targetText = text;
  GameObject* unwatched = GameObject::Create("Unwatched");
  // Has no targetText. It is made inactive so that treating a missing text as non-empty would show
  // it and be caught.
  unwatched->AddComponent<ActiveOnTextNotEmpty>();
  unwatched->SetActive(false);
  Frame();
  EXPECT_TRUE(background->activeSelf()) << "nothing before the scene's components are collected";

  UIState::OnSceneLoaded();
  Frame();
  EXPECT_FALSE(background->activeSelf());
  text->SetText("Ann joined the game.");
  Frame();
  EXPECT_TRUE(background->activeSelf());
  text->SetText("");
  Frame();
  EXPECT_FALSE(background->activeSelf());
  EXPECT_FALSE(unwatched->activeSelf()) << "without a text the object is left alone";
}

// Follows the keyboard or gamepad selection through mode changes. Nothing is selected until
// navigated is set; after that a newly shown group selects its first button, unless the current
// selection is still visible.
TEST_F(UIStateTest, AfterTheFirstNavigationAShownGroupSelectsItsFirstControlUnlessAVisibleOneIsSelected) {
  auto* events = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  engine::Button* resume = ButtonIn(alive, "Resume");
  ButtonIn(alive, "Quit");
  engine::Button* respawn = ButtonIn(dead, "Respawn");
  // A second Dead group with its own button, to tell "first shown group" apart from "last one
  // wins".
  GameObject* panel = Group("DeadPanel", ClientUIMode::Dead);
  engine::Button* panelButton = ButtonIn(panel, "Panel");
  UIState::OnSceneLoaded();

  UIState::SetUIState(ClientUIMode::Alive);
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr) << "before the first navigation";
  UIState::navigated = true;
  // The same mode again: setting it is not skipped as unchanged, which is how the selection gets
  // made here.
  UIState::SetUIState(ClientUIMode::Alive);
  EXPECT_EQ(events->currentSelectedGameObject(), resume->gameObject());
  // Hiding AliveMenu makes the selected Resume invisible, so it no longer counts and Respawn takes
  // its place.
  UIState::SetUIState(ClientUIMode::Dead);
  EXPECT_EQ(events->currentSelectedGameObject(), respawn->gameObject())
      << "the first shown group's control, the next group finds a visible selection";
  // The selection is moved into the second group by hand; applying Dead again must not pull it
  // back to Respawn.
  events->SetSelectedGameObject(panelButton->gameObject());
  UIState::SetUIState(ClientUIMode::Dead);
  EXPECT_EQ(events->currentSelectedGameObject(), panelButton->gameObject());
}

TEST_F(UIStateTest, AClickedButtonsNameGoesToTheServerReliably) {
  auto* ui = GameObject::Create("UI")->AddComponent<UIState>();
  engine::Button* button = ButtonIn(alive, "Replay_Pause");
  ClientState state;
  // Must do nothing. The single event counted below belongs to the second click.
  ui->OnClickedHandler(button);  // no client state registered
  UIState::clientState = &state;
  ui->OnClickedHandler(button);
  ASSERT_EQ(state.clientEvents.size(), 1u);
  // The cast yields null if the queued event is of another type.
  const auto* action = dynamic_cast<const VantrelSync::EventClientUIAction*>(state.clientEvents[0].get());
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->action, "Replay_Pause");
  EXPECT_TRUE(state.eventsRequiresReliable);
}

}  // namespace
