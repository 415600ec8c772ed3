// The swarm tester's clone limit: the default from its start, raised and lowered by the developer unlock
// of the heads-up display (Ctrl or Cmd + T, developer mode only).

#include <gtest/gtest.h>

#include "devtools/SwarmUI.h"
#include "presentation/hud/HUDFixture.h"

namespace {

using engine::Key;

class SwarmUITest : public hud_test::HUDTest {
 protected:
  SwarmUITest() {
    engine::GameObject* panel = engine::GameObject::Create("Swarm");
    swarm = panel->AddComponent<SwarmUI>();
    swarm->MaxSpawners = 42;  // whatever the scene says, start sets the default
    hud->swarmUI = swarm;
    Frame();
  }

  SwarmUI* swarm = nullptr;
};

TEST_F(SwarmUITest, DeveloperUnlockRaisesTheCloneLimitAndLockingLowersIt) {
  EXPECT_EQ(swarm->MaxSpawners, SwarmUI::DefaultMaxSpawners);
  ClientCore::devMode = true;
  engine::GameObject* hidden = hud->hiddenToolsButtons.front();
  EXPECT_FALSE(hidden->activeSelf());

  struct Step {
    Key modifier;
    int limit;
    bool unlocked;
    const char* console;
  };
  for (const Step& step : {Step{Key::LeftCtrl, SwarmUI::UnlockedMaxSpawners, true, "TOOLS UNLOCKED!"},
                           Step{Key::LeftMeta, SwarmUI::DefaultMaxSpawners, false, "TOOLS LOCKED!"}}) {
    Keys({step.modifier, Key::T});
    EXPECT_EQ(swarm->MaxSpawners, step.limit);
    EXPECT_EQ(hud->toolsUnlocked, step.unlocked);
    EXPECT_EQ(hidden->activeSelf(), step.unlocked);
    EXPECT_TRUE(log.Contains(std::string("ConsoleMessage: ") + step.console));
  }

  // T alone, or the shortcut outside developer mode, unlocks nothing.
  Keys({Key::T});
  ClientCore::devMode = false;
  Keys({Key::LeftCtrl, Key::T});
  EXPECT_EQ(swarm->MaxSpawners, SwarmUI::DefaultMaxSpawners);
  EXPECT_FALSE(hud->toolsUnlocked);
}

}  // namespace
