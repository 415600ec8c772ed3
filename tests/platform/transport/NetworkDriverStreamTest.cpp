// The driver over stream links (WebSocket-like): no reliable header, link failures and their reasons,
// re-opening a broken link.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/transport/PacketFormat.h"
#include "support/TransportFixture.h"

namespace engine::transport {
namespace {

using test_support::StandardPipelines;
using test_support::TransportTest;
using Mode = InMemoryNetwork::Mode;

// Sends 100 bytes over each kind of link and measures the single Data packet on the wire. A stream
// already delivers in order, so the reliable stage leaves out its 8 bytes: 110 bytes on a stream
// against 118 on datagrams, or 114 against 122 with the 4-byte fragment header.
TEST_F(TransportTest, ReliableStageAddsNoHeaderOnAStream) {
  struct Case {
    Mode mode;
    uint8_t pipeline;
    size_t overhead;
  };
  const Case cases[] = {
      {Mode::Stream, StandardPipelines::kReliable, kDataHeaderSize},
      {Mode::Stream, StandardPipelines::kFragmentedReliable, kDataHeaderSize + kFragmentHeaderSize},
      {Mode::Datagram, StandardPipelines::kReliable, kDataHeaderSize + kReliableHeaderSize},
      {Mode::Datagram, StandardPipelines::kFragmentedReliable,
       kDataHeaderSize + kReliableHeaderSize + kFragmentHeaderSize},
  };
  for (const auto& c : cases) {
    peers.clear();
    sent.clear();
    UseNetwork({c.mode, 1472, 1});
    AddServer();
    auto& client = AddClient();
    const NetworkConnection connection = ConnectClient(client);
    ASSERT_EQ(Send(client, c.pipeline, connection, Pattern(100, 1)), 100);
    ASSERT_TRUE(RunUntil([&] { return server->Messages(c.pipeline).size() == 1; }, 50));
    const auto data = SentFrom(client.driver->localEndpoint(), static_cast<uint8_t>(PacketKind::Data));
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].data.size(), c.overhead + 100) << static_cast<int>(c.mode) << "/" << int{c.pipeline};
  }
}

// Breaks the link under a live connection, once with a server that answers and once with a frozen
// one. The client's handle stays the same throughout: it is either Connected again without a new
// event, or stays in Connecting until a Disconnect with Timeout.
TEST_F(TransportTest, BrokenStreamLinkIsReopenedOrGivenUpWithTimeout) {
  for (const bool serverAnswers : {true, false}) {
    peers.clear();
    UseNetwork({Mode::Stream, 1472, 1});
    AddServer();
    auto& client = AddClient();
    const NetworkConnection connection = ConnectClient(client);
    network->BreakStreams();
    if (!serverAnswers) server->frozen = true;
    Step(10);
    EXPECT_EQ(client.driver->GetConnectionState(connection),
              serverAnswers ? ConnectionState::Connected : ConnectionState::Connecting);
    if (!serverAnswers) {
      ASSERT_TRUE(RunUntil([&] { return client.DisconnectReason().has_value(); }, 300));
      EXPECT_EQ(*client.DisconnectReason(), static_cast<uint8_t>(DisconnectReason::Timeout));
      continue;
    }
    EXPECT_EQ(client.Count(NetworkEvent::Disconnect), 0u);
    EXPECT_EQ(client.Count(NetworkEvent::Connect), 1u);  // the application keeps its one connection
    // The server sees it differently: the re-opened link counts as a new session there, so it
    // accepts a second connection and ends the first one as ClosedByRemote. What the client sends
    // next must arrive under the second handle.
    ASSERT_EQ(server->accepted.size(), 2u);
    EXPECT_EQ(server->DisconnectReason(), static_cast<uint8_t>(DisconnectReason::ClosedByRemote));
    ASSERT_GT(Send(client, StandardPipelines::kReliable, connection, Pattern(10, 3)), 0);
    ASSERT_TRUE(RunUntil([&] { return server->Messages(StandardPipelines::kReliable).size() == 1; }, 50));
    EXPECT_EQ(server->events.back().connection, server->accepted[1]);
  }
}

// A stream interface whose links do what the test says.
class ScriptedInterface final : public NetworkInterface {
 public:
  std::function<void(LinkId)> onOpen;  // may queue events for the new link
  std::vector<LinkEvent> queued;
  std::vector<std::vector<uint8_t>> sentData;
  int opens = 0;

  bool isReliable() const override { return true; }
  size_t maxPayload() const override { return 65536; }
  bool Bind(const Endpoint&) override { return true; }
  bool Listen() override { return true; }
  Endpoint localEndpoint() const override { return {}; }
  // Links are numbered 1, 2, 3 in order of opening, so opens is also the id of the newest link,
  // which the test relies on. onOpen runs before the driver has the id back, so it queues events,
  // and Poll hands them over later.
  LinkId Open(const Endpoint&) override {
    const LinkId link = static_cast<LinkId>(++opens);
    if (onOpen) onOpen(link);
    return link;
  }
  void Close(LinkId) override {}
  bool Send(LinkId, std::span<const uint8_t> data) override {
    sentData.emplace_back(data.begin(), data.end());
    return true;
  }
  void Poll(std::vector<LinkEvent>& events) override {
    for (auto& e : queued) events.push_back(std::move(e));
    // The events were moved from, so they have to go; this way each is delivered once.
    queued.clear();
  }
  InterfaceCounters counters() const override { return {}; }

  void Queue(LinkEventType type, LinkId link, DisconnectReason reason = DisconnectReason::Default,
             bool retryable = false) {
    queued.push_back(LinkEvent{type, link, Endpoint::Loopback(7779), {}, reason, retryable});
  }
  // Answers the last connect request with an accept of the same session.
  void Accept(LinkId link) {
    // Needs at least one packet sent, since back() on an empty vector is undefined, and the last
    // one must be a connect request. The token at offset 1 is repeated in the accept so that the
    // driver matches it to its session.
    const auto& request = sentData.back();
    std::vector<uint8_t> accept;
    PutHeader(accept, PacketKind::ConnectAccept, GetU32(request, 1), 0);
    PutU32(accept, kProtocolId);
    queued.push_back(LinkEvent{LinkEventType::Received, link, Endpoint::Loopback(7779), accept});
  }
};

TEST(DriverLinkFailureTest, LinkFailuresEndTheConnectionWithTheirReason) {
  struct Case {
    const char* what;
    std::function<void(ScriptedInterface&, LinkId)> onOpen;
    std::function<void(ScriptedInterface&, LinkId)> onceConnected;  // null: never connects
    DisconnectReason expected;
    int opens;
  };
  // The retryable flag separates the first two cases: a failure without it ends the connection
  // after one open, while with it the driver opens again until it gives up at 10 under default
  // settings. A close without a reason of its own is reported as ClosedByRemote.
  const Case cases[] = {
      {"certificate refused",
       [](ScriptedInterface& s, LinkId l) {
         s.Queue(LinkEventType::Failed, l, DisconnectReason::AuthenticationFailure);
       },
       nullptr, DisconnectReason::AuthenticationFailure, 1},
      {"connect refused every time",
       [](ScriptedInterface& s, LinkId l) { s.Queue(LinkEventType::Failed, l, DisconnectReason::Default, true); },
       nullptr, DisconnectReason::MaxConnectionAttempts, 10},
      {"link closed with a reason", [](ScriptedInterface& s, LinkId l) { s.Queue(LinkEventType::Opened, l); },
       [](ScriptedInterface& s, LinkId l) { s.Queue(LinkEventType::Closed, l, DisconnectReason::ProtocolError); },
       DisconnectReason::ProtocolError, 1},
      {"link closed without a reason", [](ScriptedInterface& s, LinkId l) { s.Queue(LinkEventType::Opened, l); },
       [](ScriptedInterface& s, LinkId l) { s.Queue(LinkEventType::Closed, l); }, DisconnectReason::ClosedByRemote, 1},
  };
  for (const auto& c : cases) {
    ManualClock clock;
    auto owned = std::make_unique<ScriptedInterface>();
    // Taken before the move below, after which owned is null and the driver owns the script. The
    // clock is declared first so that it outlives the driver, which is given a pointer to it.
    ScriptedInterface& script = *owned;
    script.onOpen = [&](LinkId link) { c.onOpen(script, link); };
    NetworkDriver driver(std::move(owned), NetworkSettings{}, &clock);
    const NetworkConnection connection = driver.Connect(Endpoint::Loopback(7779));
    std::vector<uint8_t> reason;
    bool connected = false;
    // At most 15 simulated seconds in steps of 0.01. The loop stops at the disconnect; if none
    // comes, reason stays empty and the size check below fails.
    for (int step = 0; step < 1500 && reason.empty(); ++step) {
      clock.Advance(0.01);
      driver.Update();
      std::span<const uint8_t> data;
      for (NetworkEvent e; (e = driver.PopEventForConnection(connection, data)) != NetworkEvent::Empty;) {
        if (e == NetworkEvent::Connect) {
          connected = true;
          c.onceConnected(script, static_cast<LinkId>(script.opens));
        }
        if (e == NetworkEvent::Disconnect) reason.assign(data.begin(), data.end());
      }
      // Repeated after each update until Connect arrives, once a request has been sent. Cases that
      // never connect have no onceConnected and get no accept.
      if (!connected && c.onceConnected && !script.sentData.empty()) script.Accept(static_cast<LinkId>(script.opens));
    }
    ASSERT_EQ(reason.size(), 1u) << c.what;
    EXPECT_EQ(reason[0], static_cast<uint8_t>(c.expected)) << c.what;
    EXPECT_EQ(script.opens, c.opens) << c.what;
    EXPECT_EQ(connected, c.onceConnected != nullptr) << c.what;
  }
}

}  // namespace
}  // namespace engine::transport
