/*
 * Turns the seconds counted since the scroll view was enabled into a scroll position.
 */
#include "presentation/ui/CreditsScroller.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/reflection/TypeBuilder.h"

namespace {

// The rest at the bottom before the credits start again.
constexpr float kRestSeconds = 1.0f;

}  // namespace

void CreditsScroller::Start() { scrollRect = GetComponent<engine::ScrollRect>(); }

void CreditsScroller::Update() {
  time += engine::Time::unscaledDeltaTime();
  // Position 1 is the top and 0 the bottom: 15 seconds give 0.5, and from 30 to 31 seconds the
  // clamp holds it at 0.
  if (engine::ScrollRect* view = scrollRect.get())
    view->SetVerticalNormalizedPosition(1 - std::clamp(time / CreditsDuration, 0.0f, 1.0f));
  if (time > CreditsDuration + kRestSeconds) time = 0;
}

VANTREL_REFLECT(CreditsScroller) {
  type.Field("scrollRect", &CreditsScroller::scrollRect);
  type.Field("time", &CreditsScroller::time);
}
