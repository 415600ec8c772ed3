// The input block of the client state packet: which optional bytes the button mask calls for, and the
// codes of stick, triggers and touch position.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/transport/PacketWriter.h"
#include "replication/InputState.h"

namespace {

// Returns a copy, so the bytes outlive the local buffer. The longest block here is 9 bytes, well
// within the 64.
std::vector<uint8_t> Encode(const InputState& input) {
  std::array<uint8_t, 64> buffer{};
  PacketWriter writer(buffer);
  input.Send(writer);
  EXPECT_FALSE(writer.HasFailedWrites());
  return {writer.Written().begin(), writer.Written().end()};
}

// Bit i of the mask stands for button i. Buttons are stored as times, and 1.5 counts as held down.
InputState WithMask(uint16_t mask) {
  InputState input;
  for (int i = 0; i < InputState::ButtonCount; ++i) {
    if ((mask & (1u << i)) != 0) input.buttonDown[static_cast<size_t>(i)] = 1.5f;
  }
  return input;
}

TEST(InputStateSendTest, OptionalBytesFollowTheMask) {
  struct Case {
    uint16_t mask;
    size_t size;
  };
  const Case cases[] = {
      {0x0000, 4},  // stick and mask only
      {0x0FFF, 4},  // face, pad, sticks and shoulders add nothing
      {0x1000, 5},  // left trigger
      {0x2000, 5},  // right trigger
      {0x3000, 6},  // both triggers, no touch
      {0x4000, 7},  // primary touch
      {0x8000, 7},  // second touch alone: touch bytes, no trigger bytes
      {0xF000, 9},  // everything
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Encode(WithMask(c.mask));
    ASSERT_EQ(bytes.size(), c.size) << std::hex << c.mask;
    // The mask follows the two stick bytes, low byte first. A reader needs it to know which
    // optional bytes come next.
    EXPECT_EQ(bytes[2] | (bytes[3] << 8), c.mask) << std::hex << c.mask;
  }
}

// The stick maps -1 to 1 onto 0 to 254, so rest is exactly 127 and 255 does not occur. Triggers
// map 0 to 1 onto 0 to 255, cutting the fraction: 0.5 * 255 = 127.5 gives 127. Inputs outside the
// range are clamped first.
TEST(InputStateSendTest, StickAndTriggerCodes) {
  struct Case {
    float axis;
    uint8_t stick;
    float trigger;
    uint8_t triggerCode;
  };
  const Case cases[] = {
      {-1.5f, 0, -0.5f, 0}, {-1.0f, 0, 0.0f, 0}, {0.0f, 127, 0.5f, 127}, {1.0f, 254, 1.0f, 255}, {3.0f, 254, 2.0f, 255},
  };
  for (const Case& c : cases) {
    InputState input = WithMask(0x3000);
    input.movement = {c.axis, -c.axis};
    input.triggerLeft = c.trigger;
    input.triggerRight = c.trigger;
    const std::vector<uint8_t> bytes = Encode(input);
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(bytes[0], c.stick) << c.axis;
    EXPECT_EQ(bytes[4], c.triggerCode) << c.trigger;
    EXPECT_EQ(bytes[5], c.triggerCode) << c.trigger;
  }
}

// Each axis becomes 0 to 4095, fraction cut. The first two bytes hold the low eight bits of x and
// y, the third the high four of y above those of x. For 0.25 and 0.75 the codes are 0x3FF and
// 0xBFF, giving FF, FF, B3.
TEST(InputStateSendTest, TouchPositionPacksTwelveBitsPerAxis) {
  struct Case {
    float x, y;
    std::array<uint8_t, 3> bytes;
  };
  const Case cases[] = {
      {0.0f, 0.0f, {0x00, 0x00, 0x00}},   {1.0f, 1.0f, {0xFF, 0xFF, 0xFF}},
      {0.5f, 1.0f, {0xFF, 0xFF, 0xF7}},    // 2047 and 4095
      {0.25f, 0.75f, {0xFF, 0xFF, 0xB3}},  // 1023 and 3071
      {-2.0f, 5.0f, {0x00, 0xFF, 0xF0}},   // clamped to the screen
  };
  for (const Case& c : cases) {
    InputState input = WithMask(0x4000);
    input.touchNow = {c.x, c.y};
    const std::vector<uint8_t> bytes = Encode(input);
    ASSERT_EQ(bytes.size(), 7u);
    EXPECT_EQ((std::array<uint8_t, 3>{bytes[4], bytes[5], bytes[6]}), c.bytes) << c.x << "," << c.y;
  }
}

// The two clears are called in this order so that the checks between them can show the first one
// leaving the last-state fields alone.
TEST(InputStateClearTest, CurrentAndLastStateClearTheirOwnFields) {
  InputState input = WithMask(0xFFFF);
  input.movement = {0.5f, 0.5f};
  input.triggerLeft = input.triggerRight = 1;
  input.touchBegin = input.touchNow = input.touchVelocity = input.touchLast = {0.5f, 0.5f};
  input.buttonDownInternal.fill(1);
  input.buttonLastUpdate.fill(1);
  input.buttonLastFixedUpdate.fill(1);

  input.ClearCurrentState();
  EXPECT_EQ(input.ButtonMask(), 0);
  EXPECT_EQ(input.movement, engine::Vector2());
  EXPECT_EQ(input.triggerLeft + input.triggerRight, 0);
  EXPECT_EQ(input.touchNow, engine::Vector2());
  EXPECT_EQ(input.touchVelocity, engine::Vector2());
  EXPECT_EQ(input.buttonDownInternal, InputState::ButtonTimes{});
  EXPECT_EQ(input.touchLast, engine::Vector2(0.5f, 0.5f));
  EXPECT_EQ(input.buttonLastUpdate[0], 1);

  input.ClearLastState();
  EXPECT_EQ(input.touchLast, engine::Vector2());
  EXPECT_EQ(input.buttonLastUpdate, InputState::ButtonTimes{});
  EXPECT_EQ(input.buttonLastFixedUpdate, InputState::ButtonTimes{});
}

}  // namespace
