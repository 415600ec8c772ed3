#pragma once
// The codes of one moving object as last received: the base that delta-compressed entries add to.

#include <cstdint>

struct LastReceived {
  uint16_t lpx = 0;
  uint16_t lpy = 0;
  uint16_t lpz = 0;
  uint16_t lrx = 0;
  uint16_t lry = 0;
  uint16_t lrz = 0;
  uint16_t ls = 0;
};
