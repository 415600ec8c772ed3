// The landscape hint: up to 15 seconds of real time per showing in portrait, hidden at once in landscape,
// and never shown again once the screen has been turned to landscape while it showed.

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/Screen.h"
#include "presentation/ui/TipLandscape.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using engine::PlayerPrefs;
using engine::Screen;
using engine::ScreenOrientation;

namespace {

class TipLandscapeTest : public test_support::EngineTest {
 protected:
  TipLandscapeTest() {
    Screen::ResetStatics();
    PlayerPrefs::ResetStatics();
    PlayerPrefs::Open(dir.path() / "prefs.sqlite");
    Screen::SetOrientation(ScreenOrientation::Portrait);
    tip = engine::GameObject::Create("TurnYourPhone");
    tip->AddComponent<TipLandscape>();
  }
  ~TipLandscapeTest() override {
    PlayerPrefs::Close();
    Screen::ResetStatics();
  }

  test_support::TempDir dir;
  engine::GameObject* tip = nullptr;
};

TEST_F(TipLandscapeTest, InPortraitItShowsFifteenSecondsEachTimeItIsEnabled) {
  Frames(15, 1.0);
  EXPECT_TRUE(tip->activeSelf());
  Frame(0.1);
  EXPECT_FALSE(tip->activeSelf());
  tip->SetActive(true);
  Frame();
  EXPECT_TRUE(tip->activeSelf()) << "shown again the next time";
  EXPECT_FALSE(PlayerPrefs::HasKey(TipLandscape::kPreferenceKey));
}

TEST_F(TipLandscapeTest, EnabledInLandscapeItHidesAtOnce) {
  tip->SetActive(false);
  Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
  tip->SetActive(true);
  EXPECT_FALSE(tip->activeSelf());
}

TEST_F(TipLandscapeTest, OnceTurnedToLandscapeItIsNeverShownAgain) {
  Frame();
  Screen::SetOrientation(ScreenOrientation::LandscapeRight);
  Frame();
  EXPECT_FALSE(tip->activeSelf());
  PlayerPrefs::Close();  // stored on disk, not only for this run
  PlayerPrefs::Open(dir.path() / "prefs.sqlite");
  EXPECT_EQ(PlayerPrefs::GetInt(TipLandscape::kPreferenceKey), 1);

  Screen::SetOrientation(ScreenOrientation::Portrait);
  tip->SetActive(true);
  EXPECT_FALSE(tip->activeSelf());
}

}  // namespace
