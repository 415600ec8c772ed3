/*
 * Checks the byte layout and the failure rules that a packet writer and reader share. The tests
 * put values through a writer into a fixed buffer, then compare the raw bytes or hand the written
 * span to a reader. Both ends follow one rule: an operation that does not fit moves nothing,
 * leaves the position where it was and raises a failure count, so a later, smaller operation can
 * still succeed.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"

namespace {

TEST(PacketWriterTest, WritesEveryTypeLittleEndian) {
  std::array<uint8_t, 20> buffer{};
  PacketWriter writer(buffer);
  EXPECT_TRUE(writer.WriteByte(0xAB));
  EXPECT_TRUE(writer.WriteShort(-2));
  EXPECT_TRUE(writer.WriteUShort(0x1234));
  // Negative values go out as two's complement, low byte first: -0x12345678 is 0xEDCBA988, so the
  // buffer gets 88 A9 CB ED.
  EXPECT_TRUE(writer.WriteInt(-0x12345678));
  EXPECT_TRUE(writer.WriteUInt(0xDEADBEEF));
  EXPECT_TRUE(writer.WriteFloat(1.0f));
  const std::array<uint8_t, 3> raw{7, 8, 9};
  EXPECT_TRUE(writer.WriteBytes(raw));

  const std::vector<uint8_t> expected{0xAB, 0xFE, 0xFF, 0x34, 0x12, 0x88, 0xA9, 0xCB, 0xED, 0xEF,
                                      0xBE, 0xAD, 0xDE, 0x00, 0x00, 0x80, 0x3F, 7,    8,    9};
  EXPECT_EQ(std::vector<uint8_t>(writer.Written().begin(), writer.Written().end()), expected);
  // 1 + 2 + 2 + 4 + 4 + 4 + 3 bytes fill the buffer exactly, so the last write also shows that
  // reaching capacity is not a failure.
  EXPECT_EQ(writer.Length(), 20u);
  EXPECT_FALSE(writer.HasFailedWrites());
}

TEST(PacketReaderWriterTest, RoundTripKeepsValuesAndFloatBits) {
  std::array<uint8_t, 32> buffer{};
  PacketWriter writer(buffer);
  const float nan = std::bit_cast<float>(0x7FC00123u);  // payload bits must survive
  writer.WriteByte(255);
  writer.WriteShort(std::numeric_limits<int16_t>::min());
  writer.WriteUShort(65535);
  writer.WriteInt(std::numeric_limits<int32_t>::min());
  writer.WriteUInt(std::numeric_limits<uint32_t>::max());
  writer.WriteFloat(-0.0f);
  writer.WriteFloat(nan);

  // The reader sees the 21 bytes written, not the 32-byte buffer, which is why reading everything
  // back ends exactly at its length.
  PacketReader reader(writer.Written());
  EXPECT_EQ(reader.ReadByte(), 255);
  EXPECT_EQ(reader.ReadShort(), std::numeric_limits<int16_t>::min());
  EXPECT_EQ(reader.ReadUShort(), 65535);
  EXPECT_EQ(reader.ReadInt(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(reader.ReadUInt(), std::numeric_limits<uint32_t>::max());
  // Floats are compared as bits because -0.0f equals 0.0f and a NaN differs even from itself, so a
  // plain comparison would miss a lost sign and reject a correct NaN.
  EXPECT_EQ(std::bit_cast<uint32_t>(reader.ReadFloat()), 0x80000000u);
  EXPECT_EQ(std::bit_cast<uint32_t>(reader.ReadFloat()), 0x7FC00123u);
  EXPECT_EQ(reader.GetBytesRead(), reader.Length());
  EXPECT_FALSE(reader.HasFailedReads());
}

TEST(PacketReaderTest, ReadPastTheEndYieldsZeroConsumesNothingAndCounts) {
  // After the first byte, a 4-byte read has only 3 left.
  const std::array<uint8_t, 4> message{0x01, 0xFF, 0xFF, 0x42};
  PacketReader reader(message);
  EXPECT_EQ(reader.ReadByte(), 0x01);
  EXPECT_EQ(reader.ReadInt(), 0);
  EXPECT_EQ(reader.GetBytesRead(), 1u);
  EXPECT_TRUE(reader.HasFailedReads());
  EXPECT_EQ(reader.ReadUInt(), 0u);
  EXPECT_EQ(reader.ReadFloat(), 0.0f);
  // The int, the unsigned int and the float each wanted 4 bytes where 3 were left, which makes
  // three failures.
  EXPECT_EQ(reader.FailedReadCount(), 3);

  // Smaller reads still fit the bytes that are left.
  EXPECT_EQ(reader.ReadUShort(), 0xFFFF);
  EXPECT_EQ(reader.ReadByte(), 0x42);
  EXPECT_EQ(reader.GetBytesRead(), 4u);
  EXPECT_EQ(reader.ReadByte(), 0);
  EXPECT_EQ(reader.FailedReadCount(), 4);
}

TEST(PacketReaderTest, ReadBytesCopiesAllOrZeroFills) {
  const std::array<uint8_t, 4> message{1, 2, 3, 4};
  PacketReader reader(message);
  std::array<uint8_t, 3> three{};
  reader.ReadBytes(three);
  EXPECT_EQ(three, (std::array<uint8_t, 3>{1, 2, 3}));

  // The 9s are there to be overwritten: one byte is left and two are wanted, so the output must
  // become zeros instead of keeping old contents or taking part of the message.
  std::array<uint8_t, 2> two{9, 9};
  reader.ReadBytes(two);
  EXPECT_EQ(two, (std::array<uint8_t, 2>{0, 0}));
  EXPECT_EQ(reader.GetBytesRead(), 3u);
  EXPECT_TRUE(reader.HasFailedReads());
  EXPECT_EQ(reader.ReadByte(), 4);
}

TEST(PacketReaderTest, EmptyReaderIsNotCreatedAndFailsEveryRead) {
  PacketReader empty;
  EXPECT_FALSE(empty.IsCreated());
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_EQ(empty.ReadByte(), 0);
  EXPECT_TRUE(empty.HasFailedReads());

  // A delivered message of no bytes is still a message.
  PacketReader zeroLength(std::span<const uint8_t>{});
  EXPECT_TRUE(zeroLength.IsCreated());
  EXPECT_FALSE(zeroLength.HasFailedReads());
}

TEST(PacketWriterTest, WriteBeyondCapacityWritesNothingAndLaterSmallerWritesFit) {
  std::array<uint8_t, 8> buffer{};
  buffer.fill(0xEE);
  // The writer gets 5 of the 8 bytes. The 0xEE fill makes a stray write visible, both in the
  // unused room and beyond the granted span.
  PacketWriter writer(std::span<uint8_t>(buffer).first(5));
  EXPECT_TRUE(writer.WriteUShort(0x0102));
  EXPECT_FALSE(writer.WriteInt(0x7FFFFFFF));  // 3 bytes of room
  EXPECT_FALSE(writer.WriteFloat(1.0f));
  const std::array<uint8_t, 4> four{1, 2, 3, 4};
  EXPECT_FALSE(writer.WriteBytes(four));
  EXPECT_EQ(writer.Length(), 2u);
  EXPECT_EQ(buffer[2], 0xEE);  // nothing of the failed writes landed
  EXPECT_EQ(writer.FailedWriteCount(), 3);
  EXPECT_TRUE(writer.HasFailedWrites());

  // After the 2 bytes already written, 2 + 1 more reach the capacity of 5, so the next byte has to
  // fail.
  EXPECT_TRUE(writer.WriteShort(3));
  EXPECT_TRUE(writer.WriteByte(4));
  EXPECT_FALSE(writer.WriteByte(5));
  EXPECT_EQ(writer.Length(), 5u);
  EXPECT_EQ(buffer[5], 0xEE);  // never past the granted room
}

TEST(PacketWriterTest, EmptyWriterRefusesEverything) {
  PacketWriter writer;
  EXPECT_EQ(writer.Capacity(), 0u);
  EXPECT_FALSE(writer.WriteByte(1));
  // A zero-length write succeeds even at capacity 0 and is not counted, so the failure count below
  // stays at 1.
  EXPECT_TRUE(writer.WriteBytes({}));  // nothing to write always fits
  EXPECT_EQ(writer.Length(), 0u);
  EXPECT_EQ(writer.FailedWriteCount(), 1);
}

}  // namespace
