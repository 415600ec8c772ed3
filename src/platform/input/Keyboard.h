#pragma once
// The keyboard: one key control per key, named as paths name them ("w", "space", "leftShift").

#include <array>
#include <string>

#include "platform/input/InputDevice.h"

namespace engine {

enum class Key {
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Space,
  Enter,
  Tab,
  Escape,
  Backspace,
  Delete,
  Backquote,
  Minus,
  Equals,
  Comma,
  Period,
  Slash,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Home,
  End,
  PageUp,
  PageDown,
  LeftShift,
  RightShift,
  LeftCtrl,
  RightCtrl,
  LeftAlt,
  RightAlt,
  LeftMeta,
  RightMeta,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  NumpadEnter,
};

class Keyboard final : public InputDevice {
 public:
  static constexpr int kKeyCount = static_cast<int>(Key::NumpadEnter) + 1;

  Keyboard();
  // The keyboard added or used last; null when there is none.
  static Keyboard* current() { return current_; }

  KeyControl& key(Key k) const { return *keys_[static_cast<size_t>(k)]; }
  KeyControl& operator[](Key k) const { return key(k); }
  // The key a path names ("w", "leftCommand"); null when none does.
  KeyControl* FindKey(const std::string& name) const;

  // Injection.
  void QueueKey(Key k, bool down);

 private:
  void MakeCurrent() override { current_ = this; }
  void Removed() override {
    if (current_ == this) current_ = nullptr;
  }

  static inline Keyboard* current_ = nullptr;
  std::array<KeyControl*, kKeyCount> keys_{};
};

}  // namespace engine
