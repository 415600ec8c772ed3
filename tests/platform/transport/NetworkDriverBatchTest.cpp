// Coalescing: the Data and Ack packets of one flush share datagrams up to the packet size, a lone one
// goes as itself, and nothing is lost or reordered on the way.

#include <gtest/gtest.h>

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

class DriverBatchTest : public TransportTest {
 protected:
  void Establish(InMemoryNetwork::Options options = {}) {
    peers.clear();
    UseNetwork(options);
    AddServer();
    client = &AddClient();
    connection = ConnectClient(*client);
    remote = server->accepted.at(0);
    sent.clear();
  }
  // The client's Data, Ack and Batch datagrams since Establish.
  std::vector<Bytes> ClientDatagrams() const {
    std::vector<Bytes> datagrams;
    for (const auto& s : sent) {
      const auto kind = static_cast<PacketKind>(s.data.at(0));
      if (s.from == client->driver->localEndpoint() &&
          (kind == PacketKind::Data || kind == PacketKind::Ack || kind == PacketKind::Batch)) {
        datagrams.push_back(s.data);
      }
    }
    return datagrams;
  }
  static size_t EntryCount(const Bytes& datagram) {
    const auto packet = DecodePacket(datagram);
    if (!packet) return 0;
    std::vector<Packet> entries;
    if (packet->kind != PacketKind::Batch) return 1;
    return DecodeBatch(*packet, entries) ? entries.size() : 0;
  }

  TransportPeer* client = nullptr;
  NetworkConnection connection;
  NetworkConnection remote;
};

TEST_F(DriverBatchTest, MessagesOfOneFlushShareADatagramAndALoneOneGoesAsItself) {
  Establish();
  std::vector<Bytes> reliable;
  std::vector<Bytes> unreliable;
  for (uint32_t i = 0; i < 8; ++i) {
    reliable.push_back(Pattern(100, i));
    ASSERT_EQ(Send(*client, StandardPipelines::kReliable, connection, reliable.back()), 100);
    unreliable.push_back(Pattern(20, 100 + i));
    ASSERT_EQ(Send(*client, StandardPipelines::kUnpipelined, connection, unreliable.back()), 20);
  }
  client->driver->FlushSend();
  auto datagrams = ClientDatagrams();
  ASSERT_EQ(datagrams.size(), 1u);
  EXPECT_EQ(datagrams[0][0], static_cast<uint8_t>(PacketKind::Batch));
  EXPECT_EQ(EntryCount(datagrams[0]), 16u);
  // Common header once, then per entry 3 bytes, the pipeline id and (reliable only) the reliable header.
  EXPECT_EQ(datagrams[0].size(), kCommonHeaderSize + 8 * (3 + 1 + kReliableHeaderSize + 100) + 8 * (3 + 1 + 20));
  ASSERT_TRUE(RunUntil([&] { return server->Messages(StandardPipelines::kReliable).size() == 8; }, 20));
  EXPECT_EQ(server->Messages(StandardPipelines::kReliable), reliable);
  EXPECT_EQ(server->Messages(StandardPipelines::kUnpipelined), unreliable);

  sent.clear();
  ASSERT_EQ(Send(*client, StandardPipelines::kUnpipelined, connection, Pattern(30, 7)), 30);
  client->driver->FlushSend();
  datagrams = ClientDatagrams();
  ASSERT_EQ(datagrams.size(), 1u);
  EXPECT_EQ(datagrams[0][0], static_cast<uint8_t>(PacketKind::Data));
  EXPECT_EQ(datagrams[0].size(), kDataHeaderSize + 30);
}

// A frame's worth of messages of every size on every pipeline: no datagram above the packet size, fewer
// datagrams than packets, and everything delivered as sent.
TEST_F(DriverBatchTest, BatchesNeverExceedThePacketSize) {
  struct Case {
    size_t maxPayload;
    size_t packetSize;
  };
  const Case cases[] = {{1472, 1400}, {600, 600}};
  const uint8_t pipelines[] = {StandardPipelines::kUnpipelined, StandardPipelines::kReliable,
                               StandardPipelines::kFragmentedReliable, StandardPipelines::kFragmented};
  for (const auto& c : cases) {
    Establish({InMemoryNetwork::Mode::Datagram, c.maxPayload, 3});
    std::vector<std::vector<Bytes>> expected(4);
    size_t packets = 0;
    for (uint32_t i = 0; i < 24; ++i) {
      const uint8_t pipeline = pipelines[i % 4];
      // Sizes from empty to each pipeline's room and beyond it (fragmented), odd ones between.
      const size_t room = c.packetSize - kDataHeaderSize - (pipeline == StandardPipelines::kReliable ? 8 : 0);
      const size_t sizes[] = {0, 1, 37, room / 2 + 3, room - 12, room};
      const size_t size = sizes[i % 6];
      expected[pipeline].push_back(Pattern(size, i));
      ASSERT_EQ(Send(*client, pipeline, connection, expected[pipeline].back()), static_cast<int>(size))
          << c.packetSize << " message " << i;
      packets += (pipeline == StandardPipelines::kFragmentedReliable || pipeline == StandardPipelines::kFragmented)
                     ? size / (room - 8) + 1
                     : 1;
    }
    // Small ones, which fill every datagram to within a few bytes of the limit.
    auto& small = expected[StandardPipelines::kUnpipelined];
    for (uint32_t i = 0; i < 80; ++i) {
      small.push_back(Pattern(1 + i % 23, 100 + i));
      ASSERT_GT(Send(*client, StandardPipelines::kUnpipelined, connection, small.back()), 0);
      ++packets;
    }
    client->driver->FlushSend();
    const auto datagrams = ClientDatagrams();
    for (const Bytes& datagram : datagrams) {
      EXPECT_LE(datagram.size(), c.packetSize) << c.packetSize;
      EXPECT_GT(EntryCount(datagram), 0u) << c.packetSize;
    }
    EXPECT_LT(datagrams.size(), packets) << c.packetSize;
    ASSERT_TRUE(RunUntil([&] { return server->Messages(StandardPipelines::kFragmentedReliable).size() == 6; }, 50))
        << c.packetSize;
    for (const uint8_t pipeline : pipelines) {
      EXPECT_EQ(server->Messages(pipeline), expected[pipeline]) << c.packetSize << "/" << int{pipeline};
    }
  }
}

}  // namespace
}  // namespace engine::transport
