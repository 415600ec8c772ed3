/*
 * Checks that orientation and safe area are derived from the resolution until a value is set
 * explicitly, and that a reset brings back the start-up size and dpi.
 */
#include "platform/services/ServicesFixture.h"

namespace services_test {
namespace {

using engine::Screen;
using engine::ScreenOrientation;

class ScreenTest : public ServicesTest {};

TEST_F(ScreenTest, OrientationAndSafeAreaFollowTheResolutionUntilSet) {
  struct Case {
    int width;
    int height;
    ScreenOrientation orientation;
  };
  // The square 800x800 case fixes the tie: equal sides count as landscape.
  const Case cases[] = {
      {1280, 720, ScreenOrientation::LandscapeLeft},
      {1080, 2400, ScreenOrientation::Portrait},
      {800, 800, ScreenOrientation::LandscapeLeft},
  };
  for (const Case& c : cases) {
    Screen::SetResolution(c.width, c.height);
    EXPECT_EQ(Screen::orientation(), c.orientation) << c.width << "x" << c.height;
    const auto area = Screen::safeArea();
    EXPECT_EQ(area.x, 0.0f);
    EXPECT_EQ(area.y, 0.0f);
    EXPECT_EQ(area.width, static_cast<float>(c.width));
    EXPECT_EQ(area.height, static_cast<float>(c.height));
  }
  Screen::SetOrientation(ScreenOrientation::LandscapeRight);
  Screen::SetSafeArea(engine::Rect{80.0f, 0.0f, 2240.0f, 1080.0f});
  // This resolution alone would give LandscapeLeft and a safe area starting at 0, so
  // LandscapeRight and 80 show that the explicit values survive a resize.
  Screen::SetResolution(2400, 1080);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight);
  EXPECT_EQ(Screen::safeArea().x, 80.0f);

  Screen::ResetStatics();
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  EXPECT_EQ(Screen::dpi(), 96.0f);
}

}  // namespace
}  // namespace services_test
