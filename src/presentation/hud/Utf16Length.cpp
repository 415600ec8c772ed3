#include "presentation/hud/Utf16Length.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 1;
    std::size_t codeUnits = 1;
    if (lead >= 0xC2u && lead <= 0xDFu) {
      length = 2;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
      length = 3;
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
      length = 4;
      codeUnits = 2;
    }
    bool wellFormed = i + length <= utf8.size();
    for (std::size_t k = 1; wellFormed && k < length; ++k) {
      wellFormed = IsContinuation(static_cast<unsigned char>(utf8[i + k]));
    }
    if (!wellFormed) {
      length = 1;
      codeUnits = 1;
    }
    units += codeUnits;
    i += length;
  }
  return units;
}
