#pragma once
// Whether the player is at the controls or away.

#include <cstdint>

enum class PlayerState : int32_t {
  Normal = 0,
  AFK = 1,
};
