/*
 * Keeps the screen's size, density, orientation, safe area and full-screen flag in one static
 * State. Orientation and safe area are optional: while unset they are worked out from the current
 * size on each call, and once set they no longer follow a resize until ResetStatics.
 */
#include "platform/services/Screen.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr float kDefaultDpi = 96.0f;

struct State {
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  float dpi = kDefaultDpi;
  std::optional<ScreenOrientation> orientation;
  std::optional<Rect> safeArea;
  bool fullScreen = false;
};

State& state() {
  static State instance;
  return instance;
}

}  // namespace

int Screen::width() { return state().width; }
int Screen::height() { return state().height; }

void Screen::SetResolution(int width, int height) {
  State& s = state();
  // Sizes below 1 become 1, so code that divides by the width or height never meets zero.
  s.width = std::max(1, width);
  s.height = std::max(1, height);
}

void Screen::SetResolution(int width, int height, bool fullScreen) {
  SetResolution(width, height);
  state().fullScreen = fullScreen;
}

float Screen::dpi() { return state().dpi; }
// With 0.0f as the first argument, std::max turns NaN into 0 as well as negative values.
void Screen::SetDpi(float dpi) { state().dpi = std::max(0.0f, dpi); }

ScreenOrientation Screen::orientation() {
  const State& s = state();
  if (s.orientation) return *s.orientation;
  return s.width >= s.height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

void Screen::SetOrientation(ScreenOrientation orientation) { state().orientation = orientation; }

Rect Screen::safeArea() {
  const State& s = state();
  if (s.safeArea) return *s.safeArea;
  return Rect{0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void Screen::SetSafeArea(Rect area) { state().safeArea = area; }

bool Screen::fullScreen() { return state().fullScreen; }
void Screen::SetFullScreen(bool fullScreen) { state().fullScreen = fullScreen; }

void Screen::ResetStatics() { state() = State{}; }

}  // namespace engine
