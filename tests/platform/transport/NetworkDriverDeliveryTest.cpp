// What the pipelines deliver: exactly-once in-order reliable delivery under a bad network, fragment
// sizes, full windows and queues, and the send calls' statuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/transport/PacketFormat.h"
#include "support/TransportFixture.h"

namespace engine::transport {
namespace {

using test_support::StandardPipelines;
using test_support::TransportPeer;
using test_support::TransportTest;
using Bytes = std::vector<uint8_t>;

// The send calls return a byte count or a status through one int, so expected statuses are
// compared in that form.
constexpr int Code(StatusCode s) { return static_cast<int>(s); }

// Loss, duplication, reordering and jitter at once: the network the reliable stage must survive.
constexpr InMemoryConditions kBadNetwork{0.2, 0.1, 0.2, 60, 20, 30};

// Establish fills in client and both handles of one connection: connection is the client's handle,
// remote the server's. The pointer and handles belong to the current peers, so a test that clears
// peers must call Establish again before using them.
class DriverDeliveryTest : public TransportTest {
 protected:
  // Message i of a stream: its index in the first bytes, then size-dependent filler.
  static Bytes Numbered(uint32_t i, size_t size) {
    // Sizes below 4 are raised to 4 to make room for the index. It is stored low byte first:
    // message 300 begins with 44, 1, 0, 0.
    Bytes bytes = Pattern(std::max<size_t>(size, 4), i);
    for (int b = 0; b < 4; ++b) bytes[size_t(b)] = static_cast<uint8_t>(i >> (8 * b));
    return bytes;
  }
  // Conditions set before this call also apply to the connection set-up. at(0) throws if the
  // server has accepted nobody.
  void Establish() {
    AddServer();
    client = &AddClient();
    connection = ConnectClient(*client);
    remote = server->accepted.at(0);
  }
  TransportPeer* client = nullptr;
  NetworkConnection connection;
  NetworkConnection remote;
};

TEST_F(DriverDeliveryTest, ReliablePipelinesDeliverExactlyOnceInOrderOverABadNetworkBothWays) {
  struct Case {
    uint8_t pipeline;
    uint32_t messages;
    std::function<size_t(uint32_t)> size;
  };
  // Sizes vary with the index, from 4 to 303 bytes for the plain reliable pipeline and from 4 to
  // 6003 for the fragmented one, so single-packet and multi-packet messages alternate irregularly.
  // For instance message 7 has 4 + 6839 % 6000 = 843 bytes.
  const Case cases[] = {
      {StandardPipelines::kReliable, 3000, [](uint32_t i) { return 4 + i % 300; }},
      {StandardPipelines::kFragmentedReliable, 400, [](uint32_t i) { return 4 + (i * 977) % 6000; }},
  };
  for (const auto& c : cases) {
    peers.clear();
    UseNetwork({InMemoryNetwork::Mode::Datagram, 1472, 42});
    network->SetConditions(kBadNetwork);
    Establish();
    uint32_t sentByClient = 0;
    uint32_t sentByServer = 0;
    // Sends until the pipeline refuses or the messages run out. The counter moves on only after a
    // successful send, so a refused message is tried again under the same number at the next call
    // and leaves no gap.
    auto pump = [&](TransportPeer& peer, NetworkConnection to, uint32_t& next) {
      while (next < c.messages && Send(peer, c.pipeline, to, Numbered(next, c.size(next))) > 0) ++next;
    };
    const bool done = RunUntil(
        [&] {
          // Pumping inside the condition refills both sides between steps, which keeps traffic
          // running in both directions for the whole exchange.
          pump(*client, connection, sentByClient);
          pump(*server, remote, sentByServer);
          return server->Messages(c.pipeline).size() >= c.messages && client->Messages(c.pipeline).size() >= c.messages;
        },
        60000);
    ASSERT_TRUE(done) << int{c.pipeline} << ": server has " << server->Messages(c.pipeline).size() << ", client has "
                      << client->Messages(c.pipeline).size();
    for (const TransportPeer* receiver : {server, client}) {
      const auto messages = receiver->Messages(c.pipeline);
      // The wait accepts more messages than expected, so the exact count is checked here to catch
      // duplicates.
      ASSERT_EQ(messages.size(), c.messages);
      for (uint32_t i = 0; i < c.messages; ++i) ASSERT_EQ(messages[i], Numbered(i, c.size(i))) << "message " << i;
    }
    // Shows that the network really forced resends; without them the test would pass without
    // having tried the recovery.
    EXPECT_GT(client->driver->counters().resends, 0u);
    EXPECT_EQ(client->Count(NetworkEvent::Disconnect) + server->Count(NetworkEvent::Disconnect), 0u);
  }
}

// One message lost on a path with a 40 ms round trip: the acks of the later ones show the hole and it is
// resent at once, sooner than any resend time could, and once, although three of them report it.
TEST_F(DriverDeliveryTest, LostMessageIsResentWhenLaterOnesArriveAndOnlyOnce) {
  constexpr InMemoryConditions kPath{0, 0, 0, 0, 20, 0};
  network->SetConditions(kPath);
  Establish();
  // Manual-clock times at which the client sent sequence 1; shared, as the tap outlives this body.
  auto transmissions = std::make_shared<std::vector<double>>();
  const Endpoint sender = client->driver->localEndpoint();
  // The tap is told of a datagram when it is sent, before loss is applied, so the dropped first
  // transmission is recorded too.
  network->SetTap(
      [transmissions, sender, &clock = clock](const Endpoint& from, const Endpoint&, std::span<const uint8_t> bytes) {
        const auto packet = DecodePacket(bytes);
        if (from != sender || !packet) return;
        // A lone packet stands as its own entry. A batch has to be unpacked, since the resend may
        // share its datagram with other messages.
        std::vector<Packet> entries{*packet};
        if (packet->kind == PacketKind::Batch) DecodeBatch(*packet, entries);
        for (const Packet& entry : entries) {
          if (entry.kind != PacketKind::Data || entry.pipeline != StandardPipelines::kReliable) continue;
          // Sequences start at 0 with the message sent first, so sequence 1 belongs to
          // Numbered(1), the one that is dropped.
          if (GetReliableHeader(entry.body)->sequence == 1) transmissions->push_back(clock.Now());
        }
      });
  const uint8_t reliable = StandardPipelines::kReliable;
  ASSERT_GT(Send(*client, reliable, connection, Numbered(0, 50)), 0);
  ASSERT_TRUE(RunUntil([&] { return server->Messages(reliable).size() == 1; }));
  Step(5);  // its ack is back: the round trip is measured

  // Total loss applies just to the next flush. FlushSend must come before the old conditions
  // return, or the message would leave on a working path and nothing would be missing.
  network->SetConditions({1, 0, 0, 0, 20, 0});
  ASSERT_GT(Send(*client, reliable, connection, Numbered(1, 50)), 0);
  client->driver->FlushSend();
  network->SetConditions(kPath);
  // A step before each send puts messages 2, 3 and 4 into separate flushes, so that their acks
  // report the hole one by one.
  for (uint32_t i = 2; i < 5; ++i) {
    Step();
    ASSERT_GT(Send(*client, reliable, connection, Numbered(i, 50)), 0);
  }
  ASSERT_TRUE(RunUntil([&] { return server->Messages(reliable).size() == 5; }, 100));
  // Gives a needless second resend the time to show up in the count below.
  Step(10);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(server->Messages(reliable)[i], Numbered(i, 50)) << i;
  // The lost original and one resend. This must be an ASSERT, because the next line indexes both
  // entries.
  ASSERT_EQ(transmissions->size(), 2u);
  // The gap must be clearly below the minimum resend time; the small margin keeps rounding in the
  // summed clock steps from letting a resend at exactly that time pass.
  EXPECT_LT((*transmissions)[1] - (*transmissions)[0], settings.minimumResendTimeMS / 1000.0 - 1e-9);
}

TEST_F(DriverDeliveryTest, UnreliablePipelinesNeverDeliverTheNetworksCopies) {
  // Half the datagrams are duplicated and many arrive late, but none is lost, so every message can
  // be expected even on unreliable pipelines.
  network->SetConditions({0, 0.5, 0.3, 40, 5, 10});
  Establish();
  for (const uint8_t pipeline : {StandardPipelines::kUnpipelined, StandardPipelines::kFragmented}) {
    std::vector<Bytes> expected;
    for (uint32_t i = 0; i < 200; ++i) {
      // Fragmented messages range from 50 to 4049 bytes, so copies of single fragments are covered
      // as well as copies of whole messages.
      expected.push_back(Numbered(i, pipeline == StandardPipelines::kFragmented ? 50 + (i * 331) % 4000 : 40));
      ASSERT_GT(Send(*client, pipeline, connection, expected.back()), 0);
      if (i % 2 == 1) Step();
    }
    // Steps for a fixed time instead of stopping at the expected count, so late copies would still
    // be seen.
    Step(50);
    auto received = server->Messages(pipeline);
    ASSERT_EQ(received.size(), expected.size()) << int{pipeline};
    // These pipelines do not promise order. Sorting both lists compares content alone, while the
    // size check above has already ruled out extra messages.
    std::sort(received.begin(), received.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(received, expected) << int{pipeline};
  }
}

TEST_F(DriverDeliveryTest, MessageSizesUpToEachPipelinesCapacity) {
  struct Case {
    size_t maxPayload;  // of the interface; the driver's packets are at most 1400 bytes
    uint8_t pipeline;
    size_t capacity;
  };
  // With 1400-byte packets a plain message has 1400 - 10 = 1390 bytes, and the reliable header
  // takes another 8, leaving 1382. A 600-byte interface leaves 590. The fragmented limit stays at
  // 16389 whatever the packet size.
  const Case cases[] = {
      {1472, StandardPipelines::kUnpipelined, 1390},         {1472, StandardPipelines::kReliable, 1382},
      {1472, StandardPipelines::kFragmentedReliable, 16389}, {1472, StandardPipelines::kFragmented, 16389},
      {600, StandardPipelines::kUnpipelined, 590},           {600, StandardPipelines::kFragmentedReliable, 16389},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.maxPayload) + "/" + std::to_string(c.pipeline);
    peers.clear();
    UseNetwork({InMemoryNetwork::Mode::Datagram, c.maxPayload, 1});
    Establish();
    const Bytes largest = Numbered(1, c.capacity);
    EXPECT_EQ(Send(*client, c.pipeline, connection, largest), static_cast<int>(c.capacity)) << what;
    EXPECT_EQ(Send(*client, c.pipeline, connection, Numbered(2, c.capacity + 1)),
              Code(StatusCode::NetworkPacketOverflow))
        << what;
    // Without a size asked for, the buffer has the capacity and writing past it fails at EndSend.
    SendBuffer buffer;
    ASSERT_EQ(client->driver->BeginSend(NetworkPipeline{c.pipeline}, connection, buffer), 0) << what;
    EXPECT_EQ(buffer.data.size(), c.capacity) << what;
    // Claims one byte more than the buffer holds, without writing it; EndSend has to check the
    // length itself.
    buffer.length = c.capacity + 1;
    EXPECT_EQ(client->driver->EndSend(buffer), Code(StatusCode::NetworkPacketOverflow)) << what;
    ASSERT_TRUE(RunUntil([&] { return !server->Messages(c.pipeline).empty(); }, 100)) << what;
    // Extra steps, so that the exact count also proves that neither refused message was sent in
    // part.
    Step(10);
    ASSERT_EQ(server->Messages(c.pipeline).size(), 1u) << what;
    EXPECT_EQ(server->Messages(c.pipeline)[0], largest) << what;
  }
}

TEST_F(DriverDeliveryTest, FullWindowOrQueueRefusesUntilThereIsRoom) {
  struct Case {
    const char* what;
    int sendQueueCapacity;
    uint8_t pipeline;
    int accepted;        // small messages taken before the refusal
    size_t refusedSize;  // the message that no longer fits
  };
  // The reliable window holds 32 packets. After 25 small messages 7 places are left, but 16389
  // bytes need at least 12 packets (16389 / 1390 = 11.8), so the message is refused as a whole
  // rather than started. The last case fills a send queue of 8.
  const Case cases[] = {
      {"reliable window", 512, StandardPipelines::kReliable, 32, 10},
      {"window short of fragments", 512, StandardPipelines::kFragmentedReliable, 25, 16389},
      {"send queue", 8, StandardPipelines::kUnpipelined, 8, 10},
  };
  for (const auto& c : cases) {
    peers.clear();
    // Set before Establish, which creates the driver that has to keep to this limit.
    settings.sendQueueCapacity = c.sendQueueCapacity;
    UseNetwork({});
    Establish();
    // No step or flush comes between these sends, so nothing is acknowledged or taken off the
    // queue before the refusal.
    for (int i = 0; i < c.accepted; ++i) {
      ASSERT_GT(Send(*client, c.pipeline, connection, Numbered(uint32_t(i), 10)), 0) << c.what << " " << i;
    }
    EXPECT_EQ(Send(*client, c.pipeline, connection, Numbered(99, c.refusedSize)),
              Code(StatusCode::NetworkSendQueueFull))
        << c.what;
    SendBuffer buffer;
    // With the size given, BeginSend can refuse before the caller has written anything, and with
    // the same status as the complete send.
    EXPECT_EQ(client->driver->BeginSend(NetworkPipeline{c.pipeline}, connection, buffer, c.refusedSize),
              Code(StatusCode::NetworkSendQueueFull))
        << c.what;
    ASSERT_TRUE(RunUntil([&] { return server->Messages(c.pipeline).size() == size_t(c.accepted); }, 200)) << c.what;
    // Delivery alone does not free the window; the acks need a few more steps to travel back.
    Step(5);
    EXPECT_GT(Send(*client, c.pipeline, connection, Numbered(100, c.refusedSize)), 0) << c.what;
  }
}

TEST_F(DriverDeliveryTest, ReceiveQueueBoundDropsOnlyUnreliableMessages) {
  struct Case {
    uint8_t pipeline;
    size_t delivered;
    uint64_t dropped;
  };
  // Of 30 unreliable messages 16 fit the queue and 14 are dropped. The reliable ones exceed the
  // same bound but must arrive in full once the application pops again.
  const Case cases[] = {{StandardPipelines::kUnpipelined, 16, 14}, {StandardPipelines::kReliable, 30, 0}};
  for (const auto& c : cases) {
    peers.clear();
    settings.receiveQueueCapacity = 16;
    UseNetwork({});
    Establish();
    // From here the test pops the events itself. This has to wait until after Establish, which
    // relies on the fixture popping the Connect event.
    client->popEvents = false;
    // 30 messages stay below the reliable window of 32, so no send is refused for lack of acks.
    for (uint32_t i = 0; i < 30; ++i) ASSERT_GT(Send(*server, c.pipeline, remote, Numbered(i, 20)), 0);
    std::vector<Bytes> received;
    for (int frame = 0; frame < 100; ++frame) {
      Step();
      if (frame < 5) continue;  // the application is busy for a few frames
      std::span<const uint8_t> data;
      for (NetworkEvent e; (e = client->driver->PopEventForConnection(connection, data)) != NetworkEvent::Empty;) {
        if (e == NetworkEvent::Data) received.emplace_back(data.begin(), data.end());
      }
    }
    ASSERT_EQ(received.size(), c.delivered) << int{c.pipeline};
    // The survivors are numbered from 0 without a gap, so a full queue turns away the newcomers
    // and keeps what it already holds.
    for (size_t i = 0; i < received.size(); ++i) EXPECT_EQ(received[i], Numbered(uint32_t(i), 20)) << i;
    EXPECT_EQ(client->driver->counters().messagesDroppedQueueFull, c.dropped) << int{c.pipeline};
  }
}

TEST_F(DriverDeliveryTest, PoppedDataStaysValidUntilTheNextUpdate) {
  Establish();
  client->popEvents = false;
  for (uint32_t i = 0; i < 3; ++i) ASSERT_GT(Send(*server, StandardPipelines::kReliable, remote, Numbered(i, 500)), 0);
  Step(5);
  std::vector<std::span<const uint8_t>> views;
  std::span<const uint8_t> data;
  NetworkPipeline pipeline;
  // Popping further messages must leave the earlier views intact. The loop ends at the first event
  // that is not Data, normally Empty.
  while (client->driver->PopEventForConnection(connection, data, &pipeline) == NetworkEvent::Data) {
    EXPECT_EQ(pipeline.id, StandardPipelines::kReliable);
    views.push_back(data);
  }
  // A flush is not an update, so the views must survive it; no Step may come between the pops and
  // the comparison.
  client->driver->FlushSend();
  ASSERT_EQ(views.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Bytes(views[i].begin(), views[i].end()), Numbered(i, 500)) << i;
}

TEST_F(DriverDeliveryTest, SendCallsReportWhatWentWrong) {
  Establish();
  const NetworkPipeline reliable{StandardPipelines::kReliable};
  struct Case {
    const char* what;
    std::function<int()> call;
    StatusCode expected;
  };
  // The calls run in table order on one client. Each returns the status of its last step, so the
  // set-up inside a call is not checked separately.
  const Case cases[] = {
      {"unknown pipeline",
       [&] {
         SendBuffer b;
         return client->driver->BeginSend(NetworkPipeline{9}, connection, b);
       },
       StatusCode::NetworkArgumentMismatch},
      {"never-created connection",
       [&] {
         SendBuffer b;
         return client->driver->BeginSend(reliable, NetworkConnection{5, 1}, b);
       },
       StatusCode::NetworkIdMismatch},
      {"still connecting",
       [&] {
         SendBuffer b;
         // The handle comes straight from Connect, and without an update in between the connection
         // cannot be established yet.
         return client->driver->BeginSend(reliable, client->driver->Connect(Endpoint{0x0A0000FEu, 9}), b);
       },
       StatusCode::NetworkStateMismatch},
      {"end without begin",
       [&] {
         SendBuffer b;
         return client->driver->EndSend(b);
       },
       StatusCode::NetworkSendHandleInvalid},
      {"end after abort",
       [&] {
         SendBuffer b;
         client->driver->BeginSend(reliable, connection, b);
         // The copy keeps the handle as it was before the abort, so the driver itself must
         // recognise that this send is over, even with a valid length.
         SendBuffer copy = b;
         client->driver->AbortSend(b);
         copy.length = 1;
         return client->driver->EndSend(copy);
       },
       StatusCode::NetworkSendHandleInvalid},
      {"end twice",
       [&] {
         SendBuffer b;
         client->driver->BeginSend(reliable, connection, b);
         // The same with a send that was completed: a second EndSend through the copy must not
         // send the message again.
         SendBuffer copy = b;
         b.length = 1;
         client->driver->EndSend(b);
         copy.length = 1;
         return client->driver->EndSend(copy);
       },
       StatusCode::NetworkSendHandleInvalid},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), Code(c.expected)) << c.what;

  // A message begun on a connection that ends before EndSend is not sent.
  SendBuffer begun;
  ASSERT_EQ(client->driver->BeginSend(reliable, connection, begun), 0);
  // A local Disconnect makes the handle stale at once, so the begun send fails with an id mismatch
  // and not with a state mismatch.
  ASSERT_EQ(client->driver->Disconnect(connection), 0);
  begun.length = 1;
  EXPECT_EQ(client->driver->EndSend(begun), Code(StatusCode::NetworkIdMismatch));

  // A connection whose end is known but not yet popped takes no more messages.
  const NetworkConnection second = ConnectClient(*client);
  // Leaves the coming Disconnect event in the queue. Until it is popped the handle still names its
  // connection, hence the state mismatch expected below.
  client->popEvents = false;
  // The newest accepted connection is the server's end of second; the first one is already over.
  server->driver->Disconnect(server->accepted.back());
  Step(3);
  ASSERT_EQ(client->driver->GetConnectionState(second), ConnectionState::Disconnected);
  SendBuffer late;
  EXPECT_EQ(client->driver->BeginSend(reliable, second, late), Code(StatusCode::NetworkStateMismatch));
}

}  // namespace
}  // namespace engine::transport
