#pragma once
// The screen the game draws on: size in pixels, density, orientation and the area free of notches.
// Headless runs keep the defaults; the window (or a test) sets what the device reports.

#include "platform/math/Rect.h"

namespace engine {

enum class ScreenOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
};

class Screen {
 public:
  static int width();
  static int height();
  static void SetResolution(int width, int height);
  static void SetResolution(int width, int height, bool fullScreen);

  // Dots per inch; 0 means the device does not know.
  static float dpi();
  static void SetDpi(float dpi);

  // Until set, follows the shape of the screen: landscape-left when at least as wide as high, else
  // portrait.
  static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation orientation);

  // Until set, the whole screen.
  static Rect safeArea();
  static void SetSafeArea(Rect area);

  static bool fullScreen();
  static void SetFullScreen(bool fullScreen);

  static void ResetStatics();
};

}  // namespace engine
