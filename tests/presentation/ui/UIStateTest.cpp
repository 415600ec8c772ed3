// The client state's UI mode switches the interface groups, but only for the registered client state
// and only once the scene's ActiveOnUIState components have been collected.

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "presentation/ui/ActiveOnUIState.h"
#include "presentation/ui/UIState.h"
#include "replication/ClientState.h"
#include "support/EngineFixture.h"

using engine::GameObject;

namespace {

// Builds one group for Alive and two for Dead, one of them inactive from the start. Nothing is
// collected yet; a test calls OnSceneLoaded when it wants the groups to respond.
class UIStateTest : public test_support::EngineTest {
 protected:
  UIStateTest() {
    alive = Group("AliveMenu", ClientUIMode::Alive);
    dead = Group("DeadMenu", ClientUIMode::Dead);
    hiddenDead = Group("DeadHint", ClientUIMode::Dead);
    hiddenDead->SetActive(false);
  }
  // Clears the static registration and list, which would otherwise reach the next test still
  // naming this test's objects.
  ~UIStateTest() override { UIState::ResetStatics(); }

  static GameObject* Group(const char* name, ClientUIMode mode) {
    GameObject* object = GameObject::Create(name);
    object->AddComponent<ActiveOnUIState>()->activeUIMode = mode;
    return object;
  }

  GameObject* alive;
  GameObject* dead;
  GameObject* hiddenDead;
};

// Without the collecting step the call has no groups to act on, so the visible one stays visible
// and the hidden one stays hidden.
TEST_F(UIStateTest, NothingSwitchesBeforeTheComponentsAreCollected) {
  UIState::SetUIState(ClientUIMode::Dead);
  EXPECT_TRUE(alive->activeSelf());
  EXPECT_FALSE(hiddenDead->activeSelf());
}

// The inactive Dead group must be found by the collection too, or it could never be shown. No
// group here belongs to Spectating, so that mode turns off what Dead had shown.
TEST_F(UIStateTest, ShowsExactlyTheGroupsOfTheModeInactiveOnesIncluded) {
  UIState::OnSceneLoaded();
  UIState::SetUIState(ClientUIMode::Dead);
  EXPECT_FALSE(alive->activeSelf());
  EXPECT_TRUE(dead->activeSelf());
  EXPECT_TRUE(hiddenDead->activeSelf());
  UIState::SetUIState(ClientUIMode::Spectating);
  EXPECT_FALSE(alive->activeSelf());
  EXPECT_FALSE(dead->activeSelf());
}

TEST_F(UIStateTest, OnlyTheRegisteredClientStateDrivesTheInterface) {
  UIState::OnSceneLoaded();
  ClientState shown;
  ClientState other;
  UIState::clientState = &shown;
  // An unregistered state changes its own mode and leaves the interface as it was.
  other.SetClientUIMode(ClientUIMode::Dead);
  EXPECT_TRUE(alive->activeSelf());
  shown.SetClientUIMode(ClientUIMode::Dead);
  EXPECT_FALSE(alive->activeSelf());
  EXPECT_TRUE(dead->activeSelf());

  // The registration and the list go with the component.
  GameObject* holder = GameObject::Create("UI");
  holder->AddComponent<UIState>();
  engine::Object::Destroy(holder);
  // Destroy takes effect with the frame, so the cleanup can only be observed after it.
  Frame();
  EXPECT_EQ(UIState::clientState, nullptr);
  shown.SetClientUIMode(ClientUIMode::Alive);
  // Alive stays hidden although its mode was just set, because nothing links the state to the
  // groups any more.
  EXPECT_FALSE(alive->activeSelf());
}

}  // namespace
