#pragma once
// The keyboard and touch shortcuts of the client's screens: a key pressed with the left Command or left
// Control key held, and a number of fingers touching together.

#include "platform/input/Keyboard.h"

namespace engine {
class Touchscreen;
}  // namespace engine

class DeviceShortcuts {
 public:
  // `key` pressed in this frame while the left Command or the left Control key is held.
  static bool CommandShortcut(const engine::Keyboard* keyboard, engine::Key key);
  // Exactly `fingers` touches down, one of them new in this frame.
  static bool FingersLanded(const engine::Touchscreen* touchscreen, int fingers);
};
