#pragma once
// Server frame numbers are 32-bit and wrap as the server's counter does: sums and differences of them
// wrap around instead of overflowing.

#include <cstdint>

inline int32_t FrameAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t FrameSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
