/*
 * Checks packet encoding and decoding on plain byte vectors, with no driver or network. The tests
 * build input with the Put functions and pass it to DecodePacket, whose result has the kind,
 * token, number and pipeline and a body that starts after them. That body goes on to the getters
 * for reliable, fragment or ack fields, while a batch goes to DecodeBatch to be split into
 * packets. The layout test pins exact bytes; the others pin which lengths and kinds are refused,
 * one bad entry being enough to refuse a whole batch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/transport/PacketFormat.h"

namespace engine::transport {
namespace {

// A header followed by zeros up to size, or cut off if size is smaller than the header. The zero
// body passes for a well-formed packet, so in these tests only kind and length decide.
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
  // Offsets: kind 0, token 1 to 4, number 5 to 8, pipeline 9, then the reliable header at 10 to 17
  // and the fragment header at 18 to 21. The bytes within each wider field differ, so a swapped
  // byte order or a shifted field shows.
  const std::vector<uint8_t> expected = {5,    0x44, 0x33, 0x22, 0x11, 0xD4, 0xC3, 0xB2, 0xA1, 2, 0x02,
                                         0x01, 0x04, 0x03, 0x08, 0x07, 0x06, 0x05, 0x0A, 0x09, 3, 12};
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
      {PacketKind::ConnectRequest, kConnectRequestSize, true},
      {PacketKind::ConnectAccept, kConnectAcceptSize, true},
      {PacketKind::Disconnect, kDisconnectSize, true},
      {PacketKind::Heartbeat, kHeartbeatSize, true},
      {PacketKind::Ack, kAckSize, true},
      {PacketKind::Data, kDataHeaderSize, false},
  };
  for (const auto& c : cases) {
    const auto name = static_cast<int>(c.kind);
    EXPECT_TRUE(DecodePacket(Bytes(c.kind, c.size))) << name;
    EXPECT_FALSE(DecodePacket(Bytes(c.kind, c.size - 1))) << name;
    // One byte too many is refused for the kinds of fixed size, while for Data it is simply the
    // first byte of the message.
    EXPECT_EQ(DecodePacket(Bytes(c.kind, c.size + 1)).has_value(), !c.exact) << name;
  }
  for (const int kind : {0, 8, 255}) EXPECT_FALSE(DecodePacket(Bytes(static_cast<PacketKind>(kind), 40))) << kind;
  EXPECT_FALSE(DecodePacket({}));
  EXPECT_FALSE(DecodePacket(Bytes(PacketKind::Heartbeat, kHeartbeatSize - 4)));
}

// A batch entry: length of the fields, kind, fields (pipeline id first).
void PutEntry(std::vector<uint8_t>& out, PacketKind kind, const std::vector<uint8_t>& fields) {
  PutU16(out, static_cast<uint16_t>(fields.size()));
  out.push_back(static_cast<uint8_t>(kind));
  out.insert(out.end(), fields.begin(), fields.end());
}

TEST(PacketFormatTest, BatchEntriesDecodeAsThePacketsTheyStandFor) {
  std::vector<uint8_t> bytes;
  PutHeader(bytes, PacketKind::Batch, 0x11223344u, 42);
  PutEntry(bytes, PacketKind::Data, {2, 0xAA, 0xBB});
  // Pipeline 1, then ack 5 in two bytes and the bits in four, lowest byte first: 01 00 00 80 reads
  // as 0x80000001.
  PutEntry(bytes, PacketKind::Ack, {1, 0x05, 0x00, 0x01, 0x00, 0x00, 0x80});
  PutEntry(bytes, PacketKind::Data, {0});  // an empty message
  const auto batch = DecodePacket(bytes);
  ASSERT_TRUE(batch);
  std::vector<Packet> entries;
  ASSERT_TRUE(DecodeBatch(*batch, entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].kind, PacketKind::Data);
  EXPECT_EQ(entries[0].pipeline, 2);
  EXPECT_EQ(std::vector<uint8_t>(entries[0].body.begin(), entries[0].body.end()), (std::vector<uint8_t>{0xAA, 0xBB}));
  EXPECT_EQ(entries[1].kind, PacketKind::Ack);
  EXPECT_EQ(entries[1].pipeline, 1);
  const auto ack = GetAckState(entries[1].body);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->ack, 5);
  EXPECT_EQ(ack->bits, 0x80000001u);
  EXPECT_TRUE(entries[2].body.empty());
  // Entries carry no token or number of their own on the wire; they take those of the batch.
  for (const Packet& entry : entries) {
    EXPECT_EQ(entry.token, 0x11223344u);
    EXPECT_EQ(entry.number, 42u);
  }
}

TEST(PacketFormatTest, AnyMalformedEntrySpoilsTheWholeBatch) {
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;  // after one sound Data entry
  };
  const std::vector<uint8_t> ackFields = {1, 0, 0, 0, 0, 0, 0};
  auto entry = [](PacketKind kind, std::vector<uint8_t> fields) {
    std::vector<uint8_t> out;
    PutEntry(out, kind, fields);
    return out;
  };
  std::vector<uint8_t> pastTheEnd = entry(PacketKind::Data, {2, 1, 2, 3});
  // The length still says 4, with 3 bytes of fields left.
  pastTheEnd.pop_back();
  std::vector<uint8_t> longAck = ackFields;
  longAck.push_back(0);
  const Case cases[] = {
      {"length past the end", pastTheEnd},
      {"a cut entry header", {4, 0}},
      {"data without a pipeline id", entry(PacketKind::Data, {})},
      {"ack one byte short", entry(PacketKind::Ack, {1, 0, 0, 0, 0, 0})},
      {"ack one byte long", entry(PacketKind::Ack, longAck)},
      {"a heartbeat inside", entry(PacketKind::Heartbeat, {})},
      {"a disconnect inside", entry(PacketKind::Disconnect, {0})},
      {"a batch inside", entry(PacketKind::Batch, {0, 0, 0})},
      {"an unknown kind", entry(static_cast<PacketKind>(9), {1})},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    PutHeader(bytes, PacketKind::Batch, 1, 1);
    PutEntry(bytes, PacketKind::Data, {0, 7});
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    EXPECT_FALSE(DecodePacket(bytes)) << c.what;
    std::vector<Packet> entries;
    // DecodePacket has refused these bytes, so the batch packet is put together by hand to check
    // that DecodeBatch refuses them too, and leaves entries empty although the first entry is
    // sound.
    EXPECT_FALSE(
        DecodeBatch(Packet{PacketKind::Batch, 1, 1, 0, 0, 0, std::span(bytes).subspan(kCommonHeaderSize)}, entries))
        << c.what;
    EXPECT_TRUE(entries.empty()) << c.what;
  }
  // A batch without entries is refused as well.
  std::vector<uint8_t> empty;
  PutHeader(empty, PacketKind::Batch, 1, 1);
  EXPECT_FALSE(DecodePacket(empty));
}

}  // namespace
}  // namespace engine::transport
