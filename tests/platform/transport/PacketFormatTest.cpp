#include "platform/transport/PacketFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::transport {
namespace {

std::vector<uint8_t> Bytes(PacketKind kind, size_t size) {
  std::vector<uint8_t> bytes;
  PutHeader(bytes, kind, 0x11223344u, 0xA1B2C3D4u);
  bytes.resize(size, 0);
  return bytes;
}

TEST(PacketFormatTest, CommonHeaderIsLittleEndian) {
  std::vector<uint8_t> bytes;
  PutHeader(bytes, PacketKind::Data, 0x11223344u, 0xA1B2C3D4u);
  bytes.push_back(2);
  PutReliableHeader(bytes, {0x0102, {0x0304, 0x05060708u}});
  PutFragmentHeader(bytes, {0x090A, 3, 12});
  const std::vector<uint8_t> expected = {5,    0x44, 0x33, 0x22, 0x11, 0xD4, 0xC3, 0xB2, 0xA1, 2,
                                         0x02, 0x01, 0x04, 0x03, 0x08, 0x07, 0x06, 0x05, 0x0A, 0x09, 3, 12};
  EXPECT_EQ(bytes, expected);

  const auto packet = DecodePacket(bytes);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->token, 0x11223344u);
  EXPECT_EQ(packet->number, 0xA1B2C3D4u);
  EXPECT_EQ(packet->pipeline, 2);
  const auto reliable = GetReliableHeader(packet->body);
  ASSERT_TRUE(reliable);
  EXPECT_EQ(reliable->sequence, 0x0102);
  EXPECT_EQ(reliable->ack.ack, 0x0304);
  EXPECT_EQ(reliable->ack.bits, 0x05060708u);
  const auto fragment = GetFragmentHeader(packet->body.subspan(kReliableHeaderSize));
  ASSERT_TRUE(fragment);
  EXPECT_EQ(fragment->messageId, 0x090A);
  EXPECT_EQ(fragment->index, 3);
  EXPECT_EQ(fragment->count, 12);
}

TEST(PacketFormatTest, EveryKindHasItsSizeAndNothingElseDecodes) {
  struct Case {
    PacketKind kind;
    size_t size;
    bool exact;  // false: at least this size
  };
  const Case cases[] = {
      {PacketKind::ConnectRequest, kConnectRequestSize, true}, {PacketKind::ConnectAccept, kConnectAcceptSize, true},
      {PacketKind::Disconnect, kDisconnectSize, true},         {PacketKind::Heartbeat, kHeartbeatSize, true},
      {PacketKind::Ack, kAckSize, true},                       {PacketKind::Data, kDataHeaderSize, false},
  };
  for (const auto& c : cases) {
    const auto name = static_cast<int>(c.kind);
    EXPECT_TRUE(DecodePacket(Bytes(c.kind, c.size))) << name;
    EXPECT_FALSE(DecodePacket(Bytes(c.kind, c.size - 1))) << name;
    EXPECT_EQ(DecodePacket(Bytes(c.kind, c.size + 1)).has_value(), !c.exact) << name;
  }
  for (const int kind : {0, 7, 255}) EXPECT_FALSE(DecodePacket(Bytes(static_cast<PacketKind>(kind), 40))) << kind;
  EXPECT_FALSE(DecodePacket({}));
  EXPECT_FALSE(DecodePacket(Bytes(PacketKind::Heartbeat, kHeartbeatSize - 4)));
}

}  // namespace
}  // namespace engine::transport
