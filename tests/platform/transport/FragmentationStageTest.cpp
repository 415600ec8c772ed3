/*
 * Splits messages into fragments and puts them back together, with one FragmentationStage as
 * sender and another as receiver. The receiver takes one fragment at a time and answers
 * Incomplete, Complete, Broken or Malformed, and the message is read only after Complete. The flag
 * given to the constructor selects an ordered path, where any gap, repeat or change of message is
 * an error, or an unordered one, where fragments may be mixed and copied.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/transport/FragmentationStage.h"

namespace engine::transport {
namespace {

using Result = FragmentationStage::Result;
constexpr size_t kCapacity = 16389;

std::vector<uint8_t> Message(size_t size) {
  std::vector<uint8_t> bytes(size);
  // The second term goes up every 251 bytes. Without it the pattern would repeat every 256: byte 0
  // is 0, and byte 256 would be 0 again but is 1 this way. A piece put back at the wrong offset
  // therefore shows.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

// Builds a fragment by hand, so the cases can use header values that Split would not produce.
std::vector<uint8_t> Fragment(uint16_t id, uint8_t index, uint8_t count, size_t pieceSize) {
  std::vector<uint8_t> body;
  PutFragmentHeader(body, {id, index, count});
  body.resize(body.size() + pieceSize, 0xAB);
  return body;
}

TEST(FragmentationStageTest, ReassemblesInAnyOrderDespiteCopies) {
  FragmentationStage sender(kCapacity, false);
  FragmentationStage receiver(kCapacity, false);
  const auto original = Message(kCapacity);
  auto fragments = sender.Split(original, 1378);
  // Eleven pieces of 1378 bytes hold 15158 bytes, so a message of 16389 needs a twelfth.
  ASSERT_EQ(fragments.size(), 12u);
  std::vector<std::vector<uint8_t>> arrivals(fragments.rbegin(), fragments.rend());
  // The arrivals run from fragment 11 down to 0. The extra fragment 5 comes before its regular
  // turn, so the later one is the duplicate, and only the last of the 13 arrivals completes the
  // message.
  arrivals.insert(arrivals.begin() + 3, fragments[5]);  // a copy in the middle
  std::vector<uint8_t> message;
  for (size_t i = 0; i + 1 < arrivals.size(); ++i) {
    ASSERT_EQ(receiver.OnFragment(arrivals[i], message), Result::Incomplete) << i;
  }
  ASSERT_EQ(receiver.OnFragment(arrivals.back(), message), Result::Complete);
  EXPECT_EQ(message, original);
}

TEST(FragmentationStageTest, InterleavedMessagesOnAnUnorderedPathEachComplete) {
  FragmentationStage sender(kCapacity, false);
  FragmentationStage receiver(kCapacity, false);
  const auto a = sender.Split(Message(3000), 1000);
  const auto b = sender.Split(Message(2500), 1000);
  std::vector<uint8_t> message;
  std::vector<std::vector<uint8_t>> completed;
  // Both messages have three fragments. The second is complete at the fifth arrival and the first
  // at the sixth, so the receiver has to keep them apart by id and finish them out of order.
  for (const auto* body : {&a[0], &b[2], &a[2], &b[0], &b[1], &a[1]}) {
    if (receiver.OnFragment(*body, message) == Result::Complete) completed.push_back(message);
  }
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_EQ(completed[0], Message(2500));
  EXPECT_EQ(completed[1], Message(3000));
}

TEST(FragmentationStageTest, ContradictoryOrOversizedFragmentsBreakTheReassembly) {
  struct Case {
    const char* what;
    bool ordered;
    std::vector<std::vector<uint8_t>> fragments;
    Result last;
  };
  // Each case puts the offending fragment last. In "over capacity" the first 9000 bytes still fit,
  // but the second piece makes 18000, above 16389, so the receiver must stop long before all 20
  // have arrived.
  const Case cases[] = {
      {"index beyond count", false, {Fragment(1, 3, 3, 10)}, Result::Broken},
      {"zero count", false, {Fragment(1, 0, 0, 10)}, Result::Broken},
      {"count changes", false, {Fragment(1, 0, 3, 10), Fragment(1, 1, 4, 10)}, Result::Broken},
      {"over capacity", false, {Fragment(1, 0, 20, 9000), Fragment(1, 1, 20, 9000)}, Result::Broken},
      {"short header", false, {{1, 0, 2}}, Result::Malformed},
      {"ordered starts mid-message", true, {Fragment(1, 1, 3, 10)}, Result::Broken},
      {"ordered skips a fragment", true, {Fragment(1, 0, 3, 10), Fragment(1, 2, 3, 10)}, Result::Broken},
      {"ordered switches message", true, {Fragment(1, 0, 3, 10), Fragment(2, 1, 3, 10)}, Result::Broken},
      {"ordered repeats a fragment", true, {Fragment(1, 0, 3, 10), Fragment(1, 0, 3, 10)}, Result::Broken},
  };
  for (const auto& c : cases) {
    FragmentationStage receiver(kCapacity, c.ordered);
    std::vector<uint8_t> message;
    Result result = Result::Incomplete;
    // Only the answer to the last fragment is kept and compared.
    for (const auto& fragment : c.fragments) result = receiver.OnFragment(fragment, message);
    EXPECT_EQ(result, c.last) << c.what;
  }
}

// Message ids wrap after 65536 messages; an incomplete message left behind long ago must not clash
// with the new message that reuses its id.
TEST(FragmentationStageTest, StaleIncompleteMessageDoesNotClashWithItsIdReused) {
  FragmentationStage sender(kCapacity, false);
  FragmentationStage receiver(kCapacity, false);
  std::vector<uint8_t> message;
  const auto lost = sender.Split(Message(2000), 1000);  // id 0, count 2: only the first arrives
  ASSERT_EQ(receiver.OnFragment(lost[0], message), Result::Incomplete);
  // Uses up the ids 1 to 65535, so the next message gets id 0 again.
  for (int i = 1; i < 65536; ++i) {
    const auto single = sender.Split(Message(10), 1000);
    ASSERT_EQ(receiver.OnFragment(single[0], message), Result::Complete) << i;
  }
  // If the old entry were still there, its count of 2 would contradict the new count of 3 and the
  // reassembly would be Broken.
  const auto reused = sender.Split(Message(3000), 1000);  // id 0 again, count 3
  for (size_t i = 0; i + 1 < reused.size(); ++i) ASSERT_EQ(receiver.OnFragment(reused[i], message), Result::Incomplete);
  ASSERT_EQ(receiver.OnFragment(reused.back(), message), Result::Complete);
  EXPECT_EQ(message, Message(3000));
}

}  // namespace
}  // namespace engine::transport
