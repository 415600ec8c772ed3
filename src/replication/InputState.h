#pragma once
// The player's input record as the input capture leaves it each frame, and its wire block in the client
// state packet. Button slot i is bit i of the button mask: 0..3 DPad up, down, left, right; 4..7 north,
// east, south, west face buttons; 8, 9 left and right stick press; 10, 11 left and right shoulder;
// 12, 13 left and right trigger; 14 left mouse button or primary touch; 15 right mouse button or second
// touch.

#include <array>
#include <cstdint>

#include "platform/math/Vector2.h"

class PacketWriter;

class InputState {
 public:
  static constexpr int ButtonCount = 16;
  // Mask bits that carry an extra byte of trigger pressure.
  static constexpr uint16_t TriggerLeftBit = 1u << 12;
  static constexpr uint16_t TriggerRightBit = 1u << 13;
  // Any mask at or above this has a mouse button or touch down, so the touch position follows.
  static constexpr uint16_t TouchMaskMin = 0x4000;
  // Reciprocals of the encoded ranges: the stick spans -1..1, triggers and touch fractions 0..1.
  static constexpr float OO_MaxMin_MovementRange = 0.5f;
  static constexpr float OO_MaxMin_TriggerRange = 1.0f;
  static constexpr float OO_MaxMin_TouchRange = 1.0f;

  static inline bool inFixedUpdate = false;
  static inline bool isFixedUpdateFrame = false;

  using ButtonTimes = std::array<float, ButtonCount>;

  engine::Vector2 movement;
  float triggerLeft = 0;
  float triggerRight = 0;
  // Screen fractions of the tracked touch.
  engine::Vector2 touchBegin;
  engine::Vector2 touchNow;
  engine::Vector2 touchVelocity;
  // Real time (seconds since start) at which each press began; 0 while released.
  ButtonTimes buttonDown{};
  ButtonTimes buttonDownInternal{};
  ButtonTimes buttonLastUpdate{};
  ButtonTimes buttonLastFixedUpdate{};
  engine::Vector2 touchLast;

  void Reinitialise();
  void ClearCurrentState();
  void ClearLastState();

  // Bit i set while button slot i is held.
  uint16_t ButtonMask() const;
  // Stick, button mask, then the trigger bytes and the touch position that the mask calls for.
  void Send(PacketWriter& writer) const;

  static void ResetStatics();
};
