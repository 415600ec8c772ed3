/*
 * Answers one camera axis per call from the current values of the input actions and keeps nothing
 * between calls. Each action is reached through a weak link that is locked just for that read, so
 * a source that is not set adds zero and the others still count. For X and Y the three
 * contributions are brought to axis units by their own sensitivities and added before the limit
 * applies, so they share one speed cap.
 */
#include "presentation/input/CombinedLookInputProvider.h"

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/math/Vector2.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Screen.h"

namespace {

// Touch deltas are tuned on a 420 dots-per-inch phone; denser or coarser screens scale to match.
constexpr float kReferenceDpi = 420;

engine::Vector2 ReadVector(const InputActionReference& reference) {
  const auto action = reference.lock();
  return action ? action->ReadValue<engine::Vector2>() : engine::Vector2();
}

}  // namespace

float CombinedLookInputProvider::GetAxisValue(int axis) {
  const float dt = engine::Time::unscaledDeltaTime();
  const auto m = static_cast<float>(std::min(engine::Screen::width(), engine::Screen::height()));
  const float dpi = engine::Screen::dpi();
  // A reported density of 0 would divide by zero, so touch then goes unscaled. At 210 dpi the
  // factor is 420 / 210 = 2.
  const float s = dpi == 0 ? 1 : kReferenceDpi / dpi;
  if (!enabled()) return 0;
  // The third axis skips the sensitivities, the frame time and the speed limit.
  if (axis == AxisZ) {
    const auto action = ZAxis.lock();
    return action ? action->ReadValue<float>() : 0;
  }
  if (axis != AxisX && axis != AxisY) return 0;

  const bool x = axis == AxisX;
  const auto component = [x](const engine::Vector2& v) { return x ? v.x : v.y; };
  const float touch = component(ReadVector(XYAxis_Touch)) / m;
  const float mouse = component(ReadVector(XYAxis_Mouse)) / m;
  const float stick = dt * component(ReadVector(XYAxis_Stick));
  const float v = s * touch * (x ? SensitivityTouchX : SensitivityTouchY) +
                  mouse * (x ? SensitivityMouseX : SensitivityMouseY) +
                  stick * (x ? SensitivityStickX : SensitivityStickY);
  // With MaxSpeedX at 360 and a frame of 0.02 s the change stays within -7.2 and 7.2. A frame time
  // of 0 makes the limit 0, so nothing turns.
  const float limit = (x ? MaxSpeedX : MaxSpeedY) * dt;
  return std::min(std::max(v, -limit), limit);
}

VANTREL_REFLECT(CombinedLookInputProvider) {
  type.Field("SensitivityStickX", &CombinedLookInputProvider::SensitivityStickX)
      .Field("SensitivityStickY", &CombinedLookInputProvider::SensitivityStickY)
      .Field("SensitivityMouseX", &CombinedLookInputProvider::SensitivityMouseX)
      .Field("SensitivityMouseY", &CombinedLookInputProvider::SensitivityMouseY)
      .Field("SensitivityTouchX", &CombinedLookInputProvider::SensitivityTouchX)
      .Field("SensitivityTouchY", &CombinedLookInputProvider::SensitivityTouchY)
      .Field("MaxSpeedX", &CombinedLookInputProvider::MaxSpeedX)
      .Field("MaxSpeedY", &CombinedLookInputProvider::MaxSpeedY);
}
