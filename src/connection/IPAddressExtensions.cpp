/*
 * Builds the text byte by byte, shifting by 24, 16, 8 and 0.
 */
#include "connection/IPAddressExtensions.h"

std::string IPAddressExtensions::ToString(uint32_t ip) {
  std::string text;
  text.reserve(15);
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24) text += '.';
    text += std::to_string((ip >> shift) & 0xFFu);
  }
  return text;
}
