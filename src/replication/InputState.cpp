/*
 * Clears the input record and writes it to a packet as a block of 4 to 9 bytes. Press times are
 * reduced to a held-button mask, which goes ahead of the optional bytes because it decides which
 * of them follow.
 */
#include "replication/InputState.h"

#include "platform/math/Mathf.h"
#include "platform/transport/PacketWriter.h"
#include "replication/BitPacker.h"

namespace {
// Touch coordinates travel as 12-bit fractions of the screen.
constexpr float kTouchSteps = 4095.0f;

// Clamping keeps the code within 12 bits; the cast truncates, so 0.5 gives 2047.
int TouchCode(float fraction) { return static_cast<int>(engine::Mathf::Clamp01(fraction) * kTouchSteps); }
}  // namespace

void InputState::Reinitialise() {
  ClearCurrentState();
  ClearLastState();
}

// Leaves touchLast and the last-update button times as they are.
void InputState::ClearCurrentState() {
  movement = {};
  triggerLeft = 0;
  triggerRight = 0;
  touchBegin = {};
  touchNow = {};
  touchVelocity = {};
  buttonDown.fill(0);
  buttonDownInternal.fill(0);
}

void InputState::ClearLastState() {
  touchLast = {};
  buttonLastUpdate.fill(0);
  buttonLastFixedUpdate.fill(0);
}

uint16_t InputState::ButtonMask() const {
  uint16_t mask = 0;
  for (int i = 0; i < ButtonCount; ++i) {
    // Times in slots 0 and 12 alone give 0x1001.
    if (buttonDown[static_cast<size_t>(i)] != 0) mask = static_cast<uint16_t>(mask | (1u << i));
  }
  return mask;
}

void InputState::Send(PacketWriter& writer) const {
  writer.WriteByte(BitPacker::Pack8R(movement.x, 1.0f, OO_MaxMin_MovementRange));
  writer.WriteByte(BitPacker::Pack8R(movement.y, 1.0f, OO_MaxMin_MovementRange));
  const uint16_t mask = ButtonMask();
  writer.WriteUShort(mask);
  if ((mask & TriggerLeftBit) != 0) {
    writer.WriteByte(BitPacker::Pack8(triggerLeft, 0.0f, 1.0f, OO_MaxMin_TriggerRange));
  }
  if ((mask & TriggerRightBit) != 0) {
    writer.WriteByte(BitPacker::Pack8(triggerRight, 0.0f, 1.0f, OO_MaxMin_TriggerRange));
  }
  if (mask >= TouchMaskMin) {
    const int tx = TouchCode(touchNow.x);
    const int ty = TouchCode(touchNow.y);
    writer.WriteByte(static_cast<uint8_t>(tx & 0xFF));
    writer.WriteByte(static_cast<uint8_t>(ty & 0xFF));
    // The top four bits of both codes share this byte, x in the low half: 0xABC and 0x123 go out
    // as BC, 23, 1A.
    writer.WriteByte(static_cast<uint8_t>(((tx >> 8) & 0x0F) | (((ty >> 8) & 0x0F) << 4)));
  }
}

void InputState::ResetStatics() {
  inFixedUpdate = false;
  isFixedUpdateFrame = false;
}
