/*
 * Checks the in-memory network that the driver tests run on: what its loss, duplication,
 * reordering and delay settings do to datagrams, and how binding, refusals and streams behave. The
 * tests build their networks on the fixture's manual clock, so time passes just where a test
 * advances it, and a delayed datagram shows up at the first Poll after its delivery time. Data
 * leaves through a link to the other side's endpoint and comes back as events from Poll. The
 * statistical tests share Exchange, which reduces a run to the list of numbers received.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/transport/InMemoryNetwork.h"

namespace engine::transport {
namespace {

class InMemoryNetworkTest : public ::testing::Test {
 protected:
  // Sends `count` numbered datagrams from a to b and returns the numbers b receives, step by step.
  std::vector<int> Exchange(InMemoryNetwork& network, int count) {
    auto a = network.CreateInterface();
    auto b = network.CreateInterface();
    EXPECT_TRUE(b->Bind(Endpoint::Any(0)));
    const LinkId link = a->Open(b->localEndpoint());
    // The whole series leaves at one clock reading, so a changed order comes from the conditions
    // and not from the sending.
    for (int i = 0; i < count; ++i) {
      // Low byte first, as the counts go past 255: number 499 travels as 243, 1 and is rebuilt
      // below as 243 | (1 << 8).
      const uint8_t bytes[] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
      EXPECT_TRUE(a->Send(link, bytes));
    }
    std::vector<int> received;
    std::vector<LinkEvent> events;
    // 100 steps of 10 ms make one second, far more than the delays the callers set, so a number
    // still absent afterwards was lost.
    for (int step = 0; step < 100; ++step) {
      clock.Advance(0.01);
      events.clear();
      b->Poll(events);
      for (const auto& e : events) {
        EXPECT_EQ(e.type, LinkEventType::Received);
        EXPECT_EQ(e.remote, a->localEndpoint());
        received.push_back(e.data[0] | (e.data[1] << 8));
      }
    }
    return received;
  }

  ManualClock clock;
};

TEST_F(InMemoryNetworkTest, SameSeedSameFateDifferentSeedDifferentFate) {
  const InMemoryConditions lossy{0.3, 0.2, 0.3, 40, 20, 30};
  // The clock runs on from one run to the next, so equal lists also show that a datagram's fate
  // does not hang on the absolute time.
  auto run = [&](uint32_t seed) {
    InMemoryNetwork network(&clock, {InMemoryNetwork::Mode::Datagram, 1472, seed});
    network.SetConditions(lossy);
    return Exchange(network, 500);
  };
  const auto first = run(7);
  EXPECT_EQ(run(7), first);
  EXPECT_NE(run(8), first);
}

TEST_F(InMemoryNetworkTest, ConditionsShapeWhatArrives) {
  struct Case {
    const char* what;
    InMemoryConditions conditions;
    size_t minimum;
    size_t maximum;
    bool inOrder;
  };
  // The bounds leave room around the expected count of 2000 datagrams: 20% loss should leave about
  // 1600, give or take 80, and 50% duplication about 3000, give or take 100.
  const Case cases[] = {
      {"clean", {}, 2000, 2000, true},
      {"20% loss", {0.2, 0, 0, 0, 0, 0}, 1520, 1680, true},
      {"50% duplication", {0, 0.5, 0, 0, 0, 0}, 2900, 3100, true},
      {"reordering", {0, 0, 0.3, 30, 10, 0}, 2000, 2000, false},
      {"jitter", {0, 0, 0, 0, 20, 40}, 2000, 2000, false},
  };
  for (const auto& c : cases) {
    InMemoryNetwork network(&clock, {InMemoryNetwork::Mode::Datagram, 1472, 3});
    network.SetConditions(c.conditions);
    const auto received = Exchange(network, 2000);
    EXPECT_GE(received.size(), c.minimum) << c.what;
    EXPECT_LE(received.size(), c.maximum) << c.what;
    // Equal neighbours still count as sorted, so duplicates do not break the order; a false
    // inOrder demands at least one number out of place.
    EXPECT_EQ(std::is_sorted(received.begin(), received.end()), c.inOrder) << c.what;
  }
}

TEST_F(InMemoryNetworkTest, DatagramWaitsForItsDeliveryTime) {
  InMemoryNetwork network(&clock);
  network.SetConditions({0, 0, 0, 0, 50, 0});
  auto a = network.CreateInterface();
  auto b = network.CreateInterface();
  ASSERT_TRUE(b->Bind(Endpoint::Any(0)));
  const uint8_t byte[] = {1};
  ASSERT_TRUE(a->Send(a->Open(b->localEndpoint()), byte));
  std::vector<LinkEvent> events;
  // The delay is 50 ms: nothing may arrive at 40 ms, and the datagram must be there at 60 ms.
  clock.Advance(0.04);
  b->Poll(events);
  EXPECT_TRUE(events.empty());
  clock.Advance(0.02);
  b->Poll(events);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(InMemoryNetworkTest, UnboundEndpointAnswersLikePortUnreachable) {
  InMemoryNetwork network(&clock);
  auto a = network.CreateInterface();
  const Endpoint nobody{0x0A0000FEu, 9};
  const LinkId link = a->Open(nobody);
  const uint8_t byte[] = {1};
  ASSERT_TRUE(a->Send(link, byte));
  std::vector<LinkEvent> events;
  // No clock advance is needed, since these conditions have no delay. Send itself succeeded, so
  // the failure is learnt from Poll alone.
  a->Poll(events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, LinkEventType::Opened);
  EXPECT_EQ(events[1].type, LinkEventType::Failed);
  EXPECT_EQ(events[1].link, link);
  EXPECT_TRUE(events[1].retryable);
}

TEST_F(InMemoryNetworkTest, BindRefusesATakenEndpointAndSendRefusesOversizedData) {
  InMemoryNetwork network(&clock, {InMemoryNetwork::Mode::Datagram, 100, 1});
  auto a = network.CreateInterface();
  auto b = network.CreateInterface();
  ASSERT_TRUE(a->Bind(Endpoint::Loopback(7777)));
  EXPECT_FALSE(b->Bind(Endpoint::Loopback(7777)));
  // Port 0 asks for a free port, so the same address works after the refusal.
  EXPECT_TRUE(b->Bind(Endpoint::Loopback(0)));
  const std::vector<uint8_t> big(101, 0);
  EXPECT_FALSE(b->Send(DatagramLink(a->localEndpoint()), big));
  EXPECT_EQ(b->counters().sendFailures, 1u);
}

TEST_F(InMemoryNetworkTest, StreamsKeepOrderAndReportRefusalAndClose) {
  InMemoryNetwork network(&clock, {InMemoryNetwork::Mode::Stream, 1472, 1});
  network.SetConditions({0.5, 0.5, 0.5, 20, 30, 40});  // only the delay applies to streams
  auto server = network.CreateInterface();
  auto client = network.CreateInterface();
  ASSERT_TRUE(server->isReliable());
  ASSERT_TRUE(server->Bind(Endpoint::Any(0)));

  std::vector<LinkEvent> events;
  const LinkId refused = client->Open(server->localEndpoint());  // not listening yet
  // 50 ms covers the 30 ms delay, but would not cover a further 40 ms of jitter.
  clock.Advance(0.05);
  client->Poll(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LinkEventType::Failed);
  EXPECT_EQ(events[0].link, refused);
  EXPECT_TRUE(events[0].retryable);

  ASSERT_TRUE(server->Listen());
  const LinkId link = client->Open(server->localEndpoint());
  clock.Advance(0.05);
  events.clear();
  // The server has not been polled yet, so the client's link opens without its help.
  client->Poll(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, LinkEventType::Opened);
  for (int i = 0; i < 200; ++i) {
    const uint8_t byte[] = {static_cast<uint8_t>(i)};
    ASSERT_TRUE(client->Send(link, byte));
  }
  // Closing right behind the sends must not overtake or discard the 200 bytes still on their way.
  client->Close(link);
  clock.Advance(0.05);
  events.clear();
  server->Poll(events);
  // One Opened, 200 single-byte messages and one Closed, which is why the data starts at index 1.
  ASSERT_EQ(events.size(), 202u);
  EXPECT_EQ(events.front().type, LinkEventType::Opened);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(events[size_t(i) + 1].data.at(0), i);
  EXPECT_EQ(events.back().type, LinkEventType::Closed);
  EXPECT_EQ(events.back().reason, DisconnectReason::ClosedByRemote);
  EXPECT_FALSE(events.back().retryable);
  EXPECT_FALSE(server->Send(events.front().link, std::vector<uint8_t>{1}));
}

}  // namespace
}  // namespace engine::transport
