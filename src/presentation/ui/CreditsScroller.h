#pragma once
// Scrolls the credits of its object's scroll view from top to bottom in CreditsDuration seconds of real
// time, rests a second at the bottom and starts again; every showing starts at the top.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/ScrollRect.h"

class CreditsScroller : public engine::MonoBehaviour {
  VANTREL_TYPE(CreditsScroller, engine::MonoBehaviour)

 public:
  static constexpr float CreditsDuration = 30.0f;

  // Its object's scroll view, taken at start.
  engine::Ref<engine::ScrollRect> scrollRect;
  // Seconds since the scroll began.
  float time = 0;

 protected:
  void OnEnable() override { time = 0; }
  void Start() override;
  void Update() override;
};
