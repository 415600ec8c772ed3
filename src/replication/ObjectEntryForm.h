#pragma once
// The forms of an object entry's rotation and scale part, as the flag byte selects them: shared by the
// client's decoder and the dev server's encoder so that both read the flag byte the same way.

#include <cstdint>

enum class ObjectEntryForm : uint8_t {
  NibbleDeltas = 0,  // two bytes: 5-bit rotation deltas, or 4-bit rotation and scale deltas
  SixBitDeltas = 1,  // three bytes of 6-bit rotation and scale deltas
  ByteDeltas = 2,    // signed byte deltas
  FullCodes = 3,     // the codes themselves (the whole values at 16 and 32 bits)
  YawOnlyW = 4,      // yaw only; with smallest-three the value sent is w and y is rebuilt
  YawOnlyY = 5,      // yaw only; the value sent is y
};

// Rotation mode R and scale mode S of the flag byte: the value follows; kModeFollowsWide also selects
// the wider forms.
inline constexpr int kModeFollows = 2;
inline constexpr int kModeFollowsWide = 3;

// The form that R, S and the wide bit B select.
constexpr ObjectEntryForm ObjectEntryFormOf(int rotationMode, int scaleMode, bool wide) {
  if (rotationMode == kModeFollowsWide && scaleMode == kModeFollowsWide) {
    return wide ? ObjectEntryForm::YawOnlyY : ObjectEntryForm::YawOnlyW;
  }
  if (rotationMode == kModeFollowsWide || scaleMode == kModeFollowsWide) {
    return wide ? ObjectEntryForm::FullCodes : ObjectEntryForm::ByteDeltas;
  }
  return wide ? ObjectEntryForm::SixBitDeltas : ObjectEntryForm::NibbleDeltas;
}
