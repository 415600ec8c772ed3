#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/transport/ReliableSequencedStage.h"

namespace engine::transport {
namespace {

constexpr double kMin = 0.064;
constexpr double kMax = 0.200;

std::vector<uint8_t> Body(uint32_t n) {
  return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16)};
}

TEST(ReliableSequencedStageTest, DeliversInOrderOnceWhateverTheArrivalOrder) {
  ReliableSequencedStage receiver(32, kMin, kMax);
  const uint16_t arrivals[] = {3, 1, 3, 0, 2, 1, 5, 4, 0};
  std::vector<std::vector<uint8_t>> delivered;
  for (const uint16_t sequence : arrivals) {
    receiver.OnReceive(sequence, Body(sequence));
    for (std::vector<uint8_t> body; receiver.PopInOrder(body);) delivered.push_back(body);
  }
  ASSERT_EQ(delivered.size(), 6u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(delivered[i], Body(i));
  EXPECT_EQ(receiver.OnReceive(2, Body(2)), ReliableSequencedStage::Receipt::Duplicate);
}

TEST(ReliableSequencedStageTest, AckStateNamesTheGapsSoOnlyTheMissingAreResent) {
  ReliableSequencedStage sender(32, kMin, kMax);
  ReliableSequencedStage receiver(32, kMin, kMax);
  for (uint32_t i = 0; i < 5; ++i) sender.MarkSent(sender.Enqueue(Body(i)), 0.0);
  for (const int sequence : {0, 2, 4})
    receiver.OnReceive(static_cast<uint16_t>(sequence), Body(static_cast<uint32_t>(sequence)));
  for (std::vector<uint8_t> body; receiver.PopInOrder(body);) {
  }
  const AckState state = receiver.ackState();
  EXPECT_EQ(state.ack, 0);
  EXPECT_EQ(state.bits, 0b1010u);  // sequences 2 and 4
  ASSERT_TRUE(sender.OnAck(state, 0.05));
  EXPECT_EQ(sender.unacknowledged(), 4u);  // 1..4 held: the window only moves past 1 once it arrives
  EXPECT_EQ(sender.Body(2), nullptr);
  std::vector<uint16_t> due;
  sender.CollectResends(1.0, due);
  EXPECT_EQ(due, (std::vector<uint16_t>{1, 3}));
}

TEST(ReliableSequencedStageTest, RefusesWhatNoHonestPeerSends) {
  ReliableSequencedStage stage(32, kMin, kMax);
  for (uint32_t i = 0; i < 3; ++i) stage.Enqueue(Body(i));  // 0..2 sent
  EXPECT_EQ(stage.OnReceive(32, Body(0)), ReliableSequencedStage::Receipt::OutsideWindow);
  EXPECT_EQ(stage.OnReceive(31, Body(0)), ReliableSequencedStage::Receipt::Accepted);
  EXPECT_FALSE(stage.OnAck({3, 0}, 0.1));           // 3 was never sent
  EXPECT_FALSE(stage.OnAck({0, 0b100u}, 0.1));      // bit 2: sequence 3
  EXPECT_TRUE(stage.OnAck({0xFFFF, 0b110u}, 0.1));  // nothing in order yet, 1 and 2 arrived
  EXPECT_TRUE(stage.OnAck({2, 0}, 0.1));
}

TEST(ReliableSequencedStageTest, WindowFillsAndEmptiesWithAcks) {
  ReliableSequencedStage stage(32, kMin, kMax);
  for (uint32_t i = 0; i < 32; ++i) {
    ASSERT_TRUE(stage.CanSend(1));
    stage.MarkSent(stage.Enqueue(Body(i)), 0.0);
  }
  EXPECT_FALSE(stage.CanSend(1));
  ASSERT_TRUE(stage.OnAck({9, 0}, 0.02));
  EXPECT_TRUE(stage.CanSend(10));
  EXPECT_FALSE(stage.CanSend(11));
}

TEST(ReliableSequencedStageTest, ResendTimeFollowsTheRoundTripWithinItsBounds) {
  struct Case {
    double roundTrip;
    double expected;
  };
  const Case cases[] = {{0.001, kMin}, {0.040, 0.040 + 4 * 0.020}, {0.5, kMax}};
  for (const auto& c : cases) {
    ReliableSequencedStage stage(32, kMin, kMax);
    EXPECT_DOUBLE_EQ(stage.resendTimeout(), kMax);  // nothing measured yet: the cautious end
    stage.MarkSent(stage.Enqueue(Body(0)), 1.0);
    ASSERT_TRUE(stage.OnAck({0, 0}, 1.0 + c.roundTrip));
    EXPECT_NEAR(stage.resendTimeout(), c.expected, 1e-9) << c.roundTrip;
  }
}

// A hole in the peer's ack state (a later sequence arrived, an earlier one did not) is resent at once,
// before the resend time, but at most once per round trip, however many acks report it.
TEST(ReliableSequencedStageTest, HoleIsResentAtOnceButOncePerRoundTrip) {
  struct Step {
    double at;
    std::vector<uint16_t> resent;
  };
  const Step steps[] = {
      {0.040, {1}},  // the round trip (40 ms) is measured by this very ack: resend now
      {0.050, {}},   // a stale report, sent before our copy could arrive
      {0.079, {}},   // still within a round trip of the copy
      {0.081, {1}},  // a round trip after the copy and still missing: the copy was lost too
  };
  ReliableSequencedStage sender(32, kMin, kMax);
  for (uint32_t i = 0; i < 4; ++i) sender.MarkSent(sender.Enqueue(Body(i)), 0.0);
  for (const auto& step : steps) {
    ASSERT_TRUE(sender.OnAck({0, 0b110u}, step.at)) << step.at;  // 0, 2 and 3 arrived
    std::vector<uint16_t> due;
    sender.CollectResends(step.at, due);
    EXPECT_EQ(due, step.resent) << step.at;
    for (const uint16_t sequence : due) sender.MarkSent(sequence, step.at);
  }
  EXPECT_GT(0.040 + sender.resendTimeout(), 0.081);  // the last resend was not the timer's either

  // Before any round trip is known a loss cannot be told from a late arrival: only the timer resends.
  ReliableSequencedStage unmeasured(32, kMin, kMax);
  for (uint32_t i = 0; i < 3; ++i) unmeasured.MarkSent(unmeasured.Enqueue(Body(i)), 0.0);
  std::vector<uint16_t> due;
  unmeasured.CollectResends(kMax, due);  // all three, so their acks measure nothing
  for (const uint16_t sequence : due) unmeasured.MarkSent(sequence, kMax);
  ASSERT_TRUE(unmeasured.OnAck({0xFFFF, 0b100u}, kMax + 0.01));  // only 2 arrived
  due.clear();
  unmeasured.CollectResends(kMax + 0.01, due);
  EXPECT_TRUE(due.empty());
}

// Seventy thousand messages over a path that loses, repeats and reorders: every one arrives once and
// in order, across the wrap of the 16-bit sequence.
TEST(ReliableSequencedStageTest, ExactlyOnceInOrderAcrossSequenceWrap) {
  ReliableSequencedStage sender(32, kMin, kMax);
  ReliableSequencedStage receiver(32, kMin, kMax);
  struct InFlight {
    uint16_t sequence;
    std::vector<uint8_t> body;
  };
  std::deque<InFlight> path;
  uint32_t nextMessage = 0;
  uint32_t expected = 0;
  uint32_t tick = 0;
  uint32_t acks = 0;
  constexpr uint32_t kMessages = 70000;
  double now = 0;
  while (expected < kMessages) {
    ASSERT_LT(tick, 2000000u) << "stalled at " << expected;
    now += 0.01;
    while (nextMessage < kMessages && sender.CanSend(1)) {
      const uint16_t sequence = sender.Enqueue(Body(nextMessage++));
      path.push_back({sequence, *sender.Body(sequence)});
      sender.MarkSent(sequence, now);
    }
    std::vector<uint16_t> due;
    sender.CollectResends(now, due);
    for (const uint16_t sequence : due) {
      path.push_back({sequence, *sender.Body(sequence)});
      sender.MarkSent(sequence, now);
    }
    // Loses every 5th, repeats every 7th and swaps neighbours every 3rd transmission.
    std::vector<InFlight> arriving(path.begin(), path.end());
    path.clear();
    for (size_t i = 0; i + 1 < arriving.size(); i += 3) std::swap(arriving[i], arriving[i + 1]);
    for (const auto& packet : arriving) {
      ++tick;
      if (tick % 5 == 0) continue;
      for (int copy = 0; copy < (tick % 7 == 0 ? 2 : 1); ++copy) {
        ASSERT_NE(receiver.OnReceive(packet.sequence, packet.body), ReliableSequencedStage::Receipt::OutsideWindow);
      }
      for (std::vector<uint8_t> body; receiver.PopInOrder(body);) {
        ASSERT_EQ(body, Body(expected)) << "message " << expected;
        ++expected;
      }
    }
    if (++acks % 4 != 0) {  // every 4th ack is lost too
      ASSERT_TRUE(sender.OnAck(receiver.ackState(), now));
    }
  }
  EXPECT_EQ(expected, kMessages);
}

}  // namespace
}  // namespace engine::transport
