#pragma once
// A client core whose camera and input operations do nothing, for tests of the core's own sections.

#include "connection/ClientCore.h"

class QuietClientCore : public ClientCore {
  VANTREL_TYPE(QuietClientCore, ClientCore)

 public:
  float GetFOVForOrientation(engine::ScreenOrientation) override { return -1; }
  void UpdateInput() override {}
  void UpdateCameraTracking(engine::GameObject*, engine::GameObject*) override {}
  void EnablePlayerControls() override {}
  void DisablePlayerControls() override {}
  void EnableMouseLook(bool) override {}
};
