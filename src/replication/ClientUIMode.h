#pragma once
// Which interface the client shows; set by the server's events, it drives cameras, interface groups and
// the on-screen stick.

#include <cstdint>

#include "platform/reflection/TypeOf.h"

enum class ClientUIMode : int32_t {
  Alive = 0,
  Dead = 1,
  Replay = 2,
  Spectating = 3,
  UIHidden = 4,
  ModelDialog = 5,
};
VANTREL_DECLARE_ENUM(ClientUIMode);
