/*
 * Shows a hint until it times out or the screen is in landscape. OnEnable decides whether it may
 * appear and starts the clock; Update watches the orientation and the clock.
 */
#include "presentation/ui/TipLandscape.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/PlayerPrefs.h"
#include "platform/services/Screen.h"

namespace {

// Long enough to read the hint, short enough not to stay in the way.
constexpr float kShownSeconds = 15.0f;

bool IsLandscape() {
  const engine::ScreenOrientation orientation = engine::Screen::orientation();
  return orientation == engine::ScreenOrientation::LandscapeLeft ||
         orientation == engine::ScreenOrientation::LandscapeRight;
}

float Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

}  // namespace

void TipLandscape::OnEnable() {
  // Only the key's presence counts, not its value.
  if (IsLandscape() || engine::PlayerPrefs::HasKey(kPreferenceKey)) gameObject()->SetActive(false);
  // Taken at each enabling, so every showing gets its own full time.
  startTime = Now();
}

void TipLandscape::Update() {
  if (IsLandscape()) {
    gameObject()->SetActive(false);
    engine::PlayerPrefs::SetInt(kPreferenceKey, 1);
    // Saved straight away, so the hint stays away even if the app is closed soon after.
    engine::PlayerPrefs::Save();
  }
  if (Now() - startTime > kShownSeconds) gameObject()->SetActive(false);
}

VANTREL_REFLECT(TipLandscape) { type.Field("startTime", &TipLandscape::startTime); }
