// The fade overlay: the world stays covered for 16 frames after the scene load and until 6 server frames
// have arrived, is uncovered over 0.5 s of unscaled time, and is covered again while disconnecting; the
// client core waits for the cover before it leaves the world.

#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "presentation/hud/HUDFixture.h"
#include "presentation/hud/HUDUI.h"

namespace {

// Exact in binary, so four frames are exactly one fade.
constexpr double kStep = 0.125;

class HUDUIFadeTest : public hud_test::HUDTest {
 protected:
  engine::Image& overlay() const { return *hud->imageFadeOverlay; }
  // The overlay's colour at `t` seconds into the fade.
  engine::Color CoverAt(float t) const {
    return engine::Color::Lerp(hud->colorFadeTo, engine::Color::clear(), t / HUDUI::FadeDuration);
  }
};

TEST_F(HUDUIFadeTest, WorldStaysCoveredSixteenFramesAndUntilSixServerFramesThenUncoversInHalfASecond) {
  scene().framesReceived = 6;  // all at once, before the first frame
  Frames(16, kStep);
  EXPECT_EQ(HUDUI::timeFade, 0.0f);
  EXPECT_TRUE(overlay().enabled());
  EXPECT_EQ(overlay().color(), hud->colorFadeTo);

  // The connection must be up and six server frames in.
  scene().framesReceived = 5;
  Frame(kStep);
  core->connectingStage = ConnectingStage::ConnectingToServer;
  scene().framesReceived = 6;
  Frame(kStep);
  EXPECT_EQ(HUDUI::timeFade, 0.0f);

  core->connectingStage = ConnectingStage::Connected;
  for (int i = 1; i <= 3; ++i) {
    Frame(kStep);
    const auto t = static_cast<float>(i * kStep);
    EXPECT_EQ(HUDUI::timeFade, t);
    EXPECT_TRUE(overlay().enabled());
    EXPECT_EQ(overlay().color(), CoverAt(t));
  }
  Frame(kStep);
  EXPECT_EQ(HUDUI::timeFade, HUDUI::FadeDuration);
  EXPECT_FALSE(overlay().enabled());
  EXPECT_FALSE(HUDUI::IsFadeDone());
}

TEST_F(HUDUIFadeTest, DisconnectingCoversTheWorldAgainOverHalfASecond) {
  scene().framesReceived = 6;
  Frames(16 + 5, kStep);
  ASSERT_EQ(HUDUI::timeFade, HUDUI::FadeDuration);

  for (const ConnectingStage stage : {ConnectingStage::Disconnecting, ConnectingStage::Disconnected}) {
    core->connectingStage = stage;
    Frame(kStep);
    EXPECT_TRUE(overlay().enabled());
    EXPECT_FALSE(HUDUI::IsFadeDone());
  }
  Frame(kStep);
  EXPECT_FALSE(HUDUI::IsFadeDone());
  Frame(kStep);
  EXPECT_EQ(HUDUI::timeFade, 0.0f);
  EXPECT_EQ(overlay().color(), hud->colorFadeTo);
  EXPECT_TRUE(HUDUI::IsFadeDone());
  Frame(kStep);
  EXPECT_EQ(HUDUI::timeFade, 0.0f) << "the cover stays whole";
}

// The core waits for the fade before it leaves the world: a HUD that cannot fade must not hold it.
TEST_F(HUDUIFadeTest, FadeIsDoneWhenThereIsNothingThatFades) {
  Frame();
  HUDUI::timeFade = 0.3f;
  EXPECT_FALSE(HUDUI::IsFadeDone());

  hud->clientBehaviour = nullptr;
  EXPECT_TRUE(HUDUI::IsFadeDone());
  hud->clientBehaviour = core;
  hud->imageFadeOverlay = nullptr;
  EXPECT_TRUE(HUDUI::IsFadeDone());
  HUDUI::instance = nullptr;
  EXPECT_TRUE(HUDUI::IsFadeDone());
}

}  // namespace
