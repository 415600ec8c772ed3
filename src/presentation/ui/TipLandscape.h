#pragma once
// A hint to turn the phone to landscape: shown for at most 15 seconds of real time each time it is
// enabled, and never again once the screen has been in landscape (remembered in the preferences).

#include <string_view>

#include "platform/core/Component.h"

class TipLandscape : public engine::MonoBehaviour {
  VANTREL_TYPE(TipLandscape, engine::MonoBehaviour)

 public:
  // The preference key set once the screen has been in landscape.
  static constexpr std::string_view kPreferenceKey = "TipLandscape";

  // Real time when it was enabled.
  float startTime = 0;

 protected:
  void OnEnable() override;
  void Update() override;
};
