#pragma once
// Where content sits inside a larger area: rows top to bottom, columns left to right.

#include <cstdint>

#include "platform/reflection/TypeOf.h"

namespace engine {

enum class TextAnchor : int32_t {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};
VANTREL_DECLARE_ENUM(TextAnchor);

}  // namespace engine
