/*
 * Sends tagged packets through a shaped interface and checks which ones reach the recording
 * interface below it, when, and in what order. A seeded shaper and a manual clock replace chance
 * and real time, so a run can be repeated exactly. Send may pass, drop or hold a packet; held ones
 * leave on Poll once the clock has moved far enough, or on Close.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "server/PacketShaper.h"

namespace {

namespace transport = engine::transport;
using devserver::PacketShaper;
using devserver::ShapedInterface;

// Records what reaches the network.
class RecordingInterface final : public transport::NetworkInterface {
 public:
  explicit RecordingInterface(bool reliable, std::vector<std::pair<transport::LinkId, uint8_t>>& sent)
      : reliable_(reliable), sent_(sent) {}
  bool isReliable() const override { return reliable_; }
  size_t maxPayload() const override { return 1400; }
  bool Bind(const transport::Endpoint&) override { return true; }
  bool Listen() override { return true; }
  transport::Endpoint localEndpoint() const override { return {}; }
  transport::LinkId Open(const transport::Endpoint&) override { return transport::kNoLink; }
  void Close(transport::LinkId) override {}
  bool Send(transport::LinkId link, std::span<const uint8_t> data) override {
    // The first byte is kept as the packet's tag, so data must hold at least one byte.
    sent_.emplace_back(link, data[0]);
    return true;
  }
  void Poll(std::vector<transport::LinkEvent>&) override {}
  transport::InterfaceCounters counters() const override { return {}; }

 private:
  bool reliable_;
  // The vector belongs to the Fixture, because the recorder is handed over to the shaped interface
  // and the tests keep no pointer to it.
  std::vector<std::pair<transport::LinkId, uint8_t>>& sent_;
};

struct Fixture {
  explicit Fixture(bool reliable, uint32_t seed = 7)
      : shaper(seed), shaped(std::make_unique<RecordingInterface>(reliable, sent), shaper, clock) {}
  void Send(transport::LinkId link, uint8_t tag) {
    const uint8_t data[1] = {tag};
    EXPECT_TRUE(shaped.Send(link, data));
  }
  void Poll() {
    std::vector<transport::LinkEvent> events;
    shaped.Poll(events);
  }
  // Members are built in this order whatever the initializer list says: shaped uses the other
  // three, so it comes last and is destroyed first.
  std::vector<std::pair<transport::LinkId, uint8_t>> sent;
  engine::ManualClock clock;
  PacketShaper shaper;
  ShapedInterface shaped;
};

TEST(PacketShaperTest, DropsAboutTheGivenShareOfDatagramsButNoStreamMessages) {
  for (bool reliable : {false, true}) {
    SCOPED_TRACE(reliable ? "stream" : "datagram");
    Fixture f(reliable);
    f.shaper.SetLossPercent(25);
    for (int i = 0; i < 4000; ++i) f.Send(1, 0);
    if (reliable) {
      EXPECT_EQ(f.sent.size(), 4000u);
    } else {
      // A 25 percent loss leaves about 3000 of 4000; the bounds allow 200 either way.
      EXPECT_GT(f.sent.size(), 2800u);
      EXPECT_LT(f.sent.size(), 3200u);
      EXPECT_EQ(f.shaper.dropped, 4000u - f.sent.size());
    }
  }
}

TEST(PacketShaperTest, TheSameSeedDropsTheSamePackets) {
  std::vector<size_t> kept[2];
  for (auto& run : kept) {
    Fixture f(false, 99);
    f.shaper.SetLossPercent(50);
    for (uint8_t i = 0; i < 200; ++i) f.Send(1, i);
    for (auto& [link, tag] : f.sent) run.push_back(tag);
  }
  EXPECT_EQ(kept[0], kept[1]);
}

TEST(PacketShaperTest, DelayedPacketsLeaveOnPollWhenDueAndInOrder) {
  Fixture f(true);
  f.shaper.SetDelayMs(100);
  f.Send(1, 1);
  f.clock.Advance(0.05);
  f.Send(1, 2);
  f.shaper.SetDelayMs(0);
  f.Send(1, 3);  // not due earlier than the ones ahead of it
  f.Poll();
  EXPECT_TRUE(f.sent.empty());
  // Now at 0.11 s: packet 1, due at 0.10, leaves. Packet 2 is due at 0.15, and packet 3 waits
  // behind it although it was sent with no delay.
  f.clock.Advance(0.06);
  f.Poll();
  EXPECT_EQ(f.sent, (std::vector<std::pair<transport::LinkId, uint8_t>>{{1, 1}}));
  f.clock.Advance(0.05);
  f.Poll();
  EXPECT_EQ(f.sent, (std::vector<std::pair<transport::LinkId, uint8_t>>{{1, 1}, {1, 2}, {1, 3}}));
}

TEST(PacketShaperTest, ClosingALinkSendsItsHeldPacketsFirst) {
  Fixture f(false);
  f.shaper.SetDelayMs(500);
  f.Send(1, 1);
  f.Send(2, 2);
  // The 500 ms have not passed and nothing polls, yet Close sends link 1's packet; link 2's stays
  // held.
  f.shaped.Close(1);
  EXPECT_EQ(f.sent, (std::vector<std::pair<transport::LinkId, uint8_t>>{{1, 1}}));
  EXPECT_EQ(f.shaped.held(), 1u);
}

TEST(PacketShaperTest, SettingsAreClampedToTheirRanges) {
  PacketShaper shaper;
  shaper.SetLossPercent(250);
  EXPECT_EQ(shaper.lossPercent(), 100);
  shaper.SetLossPercent(-3);
  EXPECT_EQ(shaper.lossPercent(), 0);
  shaper.SetDelayMs(PacketShaper::MaxDelayMs + 1);
  EXPECT_EQ(shaper.delayMs(), PacketShaper::MaxDelayMs);
  shaper.SetDelayMs(-1);
  EXPECT_EQ(shaper.delayMs(), 0);
}

}  // namespace
