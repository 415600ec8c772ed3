/*
 * Answers shortcut questions from the current device state, keeping nothing between calls; a
 * missing device gives false.
 */
#include "presentation/input/DeviceShortcuts.h"

#include "platform/input/Touchscreen.h"

namespace {

bool IsHeld(const engine::Keyboard* keyboard, engine::Key key) { return keyboard && keyboard->key(key).isPressed(); }

}  // namespace

// Only `key` must be new: Control held earlier counts, but pressing `key` before Control does not.
bool DeviceShortcuts::CommandShortcut(const engine::Keyboard* keyboard, engine::Key key) {
  return (IsHeld(keyboard, engine::Key::LeftMeta) || IsHeld(keyboard, engine::Key::LeftCtrl)) && keyboard &&
         keyboard->key(key).wasPressedThisFrame();
}

bool DeviceShortcuts::FingersLanded(const engine::Touchscreen* touchscreen, int fingers) {
  if (!touchscreen) return false;
  int down = 0;
  bool began = false;
  for (const engine::TouchControl* touch : touchscreen->touches()) {
    if (!touch->isInProgress()) continue;
    ++down;
    began |= touch->phase() == engine::TouchPhase::Began;
  }
  // For three fingers, a third landing beside two resting ones gives true; a fourth gives false.
  return down == fingers && began;
}
