/*
 * Checks the wire form of a string: one length byte followed by at most 255 bytes of UTF-8. Sent
 * and Received wrap the writer and reader so that most tests can compare raw bytes and decoded
 * text separately. Longer text is cut by bytes, not characters, and the reader replaces whatever
 * is not well-formed UTF-8. Short packets and full buffers show up as failure flags on the reader
 * or writer.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "events/WireString.h"
#include "platform/transport/PacketReader.h"
#include "platform/transport/PacketWriter.h"

using namespace VantrelSync;

namespace {

std::vector<uint8_t> Sent(const std::string& text) {
  // The largest field is 256 bytes, so this buffer never limits the result and a failed write here
  // is a real failure.
  std::array<uint8_t, 512> buffer{};
  PacketWriter writer(buffer);
  SendString(writer, text);
  EXPECT_FALSE(writer.HasFailedWrites());
  const auto written = writer.Written();
  return {written.begin(), written.end()};
}

std::string Received(const std::vector<uint8_t>& bytes) {
  PacketReader reader(bytes);
  return ReceiveString(reader);
}

TEST(WireStringTest, FieldIsALengthByteAndAtMost255Bytes) {
  struct Case {
    std::string text;
    size_t sentLength;  // the length byte
    int32_t byteCount;
  };
  const std::string ascii300(300, 'x');
  // The cases sit on both sides of the limit: 254 and 255 bytes go whole, while 300 are cut to
  // 255. StringByteCount counts the length byte and applies the same cut, giving 256 for 300.
  for (const Case& c :
       {Case{"", 0, 1}, Case{"abc", 3, 4}, Case{std::string(200, 'y'), 200, 201}, Case{std::string(254, 'z'), 254, 255},
        Case{std::string(255, 'z'), 255, 256}, Case{ascii300, 255, 256}}) {
    SCOPED_TRACE(c.text.size());
    const std::vector<uint8_t> bytes = Sent(c.text);
    ASSERT_EQ(bytes.size(), c.sentLength + 1);
    EXPECT_EQ(bytes[0], c.sentLength);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.end()), c.text.substr(0, c.sentLength));
    EXPECT_EQ(StringByteCount(c.text), c.byteCount);
    EXPECT_EQ(Received(bytes), c.text.substr(0, c.sentLength));
  }
}

TEST(WireStringTest, TextRoundTripsAsUtf8) {
  const std::string text = "Grüße, 世界 🎮";
  const std::vector<uint8_t> bytes = Sent(text);
  // The length byte counts bytes, not characters: this text has 11 characters but takes 20 bytes.
  EXPECT_EQ(bytes[0], text.size());
  EXPECT_EQ(StringByteCount(text), static_cast<int32_t>(text.size()) + 1);
  EXPECT_EQ(Received(bytes), text);
}

TEST(WireStringTest, CutInsideACharacterArrivesAsAReplacement) {
  // 254 ASCII bytes and a two-byte character: the cut keeps only the character's lead byte.
  const std::string text = std::string(254, 'a') + "é";
  const std::vector<uint8_t> bytes = Sent(text);
  ASSERT_EQ(bytes.size(), 256u);
  // Index 255 is the last text byte, after the length byte and 254 letters. The second byte of the
  // character did not fit.
  EXPECT_EQ(bytes[255], 0xC3);
  EXPECT_EQ(Received(bytes), std::string(254, 'a') + "\uFFFD");
}

TEST(WireStringTest, IllFormedBytesDecodeAsReplacements) {
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
    std::string expected;
  };
  const std::string r = "\uFFFD";
  // The number of replacements matters. E2 82 is a valid start of a character, so both bytes
  // become one replacement, whereas A0 may not follow ED, so each byte of the surrogate is
  // replaced on its own. Text after a bad sequence is kept.
  for (const Case& c : {
           Case{"lone continuation", {'a', 0x80, 'b'}, "a" + r + "b"},
           Case{"overlong slash", {0xC0, 0xAF}, r + r},
           Case{"surrogate", {0xED, 0xA0, 0x80}, r + r + r},
           Case{"truncated three-byte", {0xE2, 0x82, 'a'}, r + "a"},
           Case{"beyond U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, r + r + r + r},
           Case{"invalid lead", {0xF5, 'x'}, r + "x"},
           Case{"lead at the end", {'x', 0xF0}, "x" + r},
       }) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes{static_cast<uint8_t>(c.body.size())};
    bytes.insert(bytes.end(), c.body.begin(), c.body.end());
    EXPECT_EQ(Received(bytes), c.expected);
  }
}

TEST(WireStringTest, ShortPacketReadsZeroBytesAndFails) {
  const std::vector<uint8_t> bytes{5, 'a', 'b'};
  PacketReader reader(bytes);
  // The length promises 5 bytes but 2 follow. The result keeps the promised length and is all
  // zeros; the two bytes that did arrive are not returned.
  EXPECT_EQ(ReceiveString(reader), std::string(5, '\0'));
  EXPECT_TRUE(reader.HasFailedReads());

  PacketReader empty{std::span<const uint8_t>()};
  EXPECT_EQ(ReceiveString(empty), "");
  EXPECT_TRUE(empty.HasFailedReads());
}

TEST(WireStringTest, TextThatDoesNotFitFailsTheWriter) {
  std::array<uint8_t, 4> buffer{};
  PacketWriter writer(buffer);
  // Six letters and the length byte need 7 bytes, and the buffer has 4.
  SendString(writer, "abcdef");
  EXPECT_TRUE(writer.HasFailedWrites());
}

}  // namespace
