/*
 * Runs several network drivers in lockstep on one in-memory network and one manual clock. Step is
 * the engine: it advances time, updates the peers and drains their connections and events into
 * per-peer records, which the query methods then search. RunUntil and ConnectClient are built on
 * it, so time moves only when a test steps. A tap on the network separately copies each datagram
 * into the sent list.
 */
#include "TransportFixture.h"

#include <algorithm>

namespace test_support {

using namespace engine::transport;

size_t TransportPeer::Count(NetworkEvent type) const {
  return static_cast<size_t>(
      std::count_if(events.begin(), events.end(), [&](const ReceivedEvent& e) { return e.type == type; }));
}

std::vector<std::vector<uint8_t>> TransportPeer::Messages(uint8_t pipeline) const {
  std::vector<std::vector<uint8_t>> messages;
  for (const auto& e : events) {
    if (e.type == NetworkEvent::Data && e.pipeline == pipeline) messages.push_back(e.data);
  }
  return messages;
}

// Disconnect events without payload are passed over, so the result comes from the first one that
// carries a byte.
std::optional<uint8_t> TransportPeer::DisconnectReason() const {
  for (const auto& e : events) {
    if (e.type == NetworkEvent::Disconnect && !e.data.empty()) return e.data[0];
  }
  return std::nullopt;
}

TransportTest::TransportTest() { UseNetwork({}); }

// Drivers are built on interfaces from the current network, so replacing it has to come before
// adding peers. Datagrams already recorded in the sent list are kept.
void TransportTest::UseNetwork(InMemoryNetwork::Options options) {
  network = std::make_unique<InMemoryNetwork>(&clock, options);
  network->SetTap([this](const Endpoint& from, const Endpoint& to, std::span<const uint8_t> data) {
    sent.push_back({from, to, std::vector<uint8_t>(data.begin(), data.end())});
  });
}

TransportPeer& TransportTest::AddPeer() {
  // A deque keeps references to its elements valid when it grows at the end, so the server pointer
  // and peers already returned survive later additions.
  TransportPeer& peer = peers.emplace_back();
  peer.driver = std::make_unique<NetworkDriver>(network->CreateInterface(), settings, &clock);
  // Creation order decides the ids, so these three calls must stay in step with the constants in
  // StandardPipelines.
  peer.driver->CreatePipeline({PipelineStage::Fragmentation, PipelineStage::ReliableSequenced});
  peer.driver->CreatePipeline({PipelineStage::ReliableSequenced});
  peer.driver->CreatePipeline({PipelineStage::Fragmentation});
  return peer;
}

TransportPeer& TransportTest::AddServer() {
  TransportPeer& peer = AddPeer();
  EXPECT_EQ(peer.driver->Bind(Endpoint::Any(0)), 0);
  EXPECT_EQ(peer.driver->Listen(), 0);
  server = &peer;
  return peer;
}

TransportPeer& TransportTest::AddClient() { return AddPeer(); }

NetworkConnection TransportTest::ConnectClient(TransportPeer& client) {
  // Needs AddServer to have run. The earlier count keeps previous clients from satisfying the
  // wait: with one already accepted, it waits for a second.
  const size_t acceptedBefore = server->accepted.size();
  const NetworkConnection connection = client.driver->Connect(server->driver->localEndpoint());
  EXPECT_TRUE(RunUntil([&] {
    return client.driver->GetConnectionState(connection) == ConnectionState::Connected &&
           server->accepted.size() > acceptedBefore;
  }));
  return connection;
}

void TransportTest::Drain(TransportPeer& peer) {
  for (NetworkConnection c = peer.driver->Accept(); c.IsCreated(); c = peer.driver->Accept()) {
    peer.accepted.push_back(c);
  }
  // Connections are accepted even when events are left queued, so ConnectClient still works for
  // such a server.
  if (!peer.popEvents) return;
  NetworkConnection connection;
  std::span<const uint8_t> data;
  NetworkPipeline pipeline;
  for (NetworkEvent e = peer.driver->PopEvent(connection, data, &pipeline); e != NetworkEvent::Empty;
       e = peer.driver->PopEvent(connection, data, &pipeline)) {
    peer.events.push_back({connection, e, pipeline.id, std::vector<uint8_t>(data.begin(), data.end())});
  }
}

// Time moves for frozen peers too; once unfrozen, a peer sees the whole gap at its next update.
void TransportTest::Step(int steps, double seconds) {
  for (int i = 0; i < steps; ++i) {
    clock.Advance(seconds);
    for (auto& peer : peers) {
      if (peer.frozen) continue;
      peer.driver->Update();
      Drain(peer);
    }
  }
}

// The condition is tested before each step and once after the last, so one that already holds
// costs no time. The defaults allow 5000 steps of 0.010 s, or 50 simulated seconds.
bool TransportTest::RunUntil(const std::function<bool()>& done, int maxSteps, double seconds) {
  for (int i = 0; i < maxSteps; ++i) {
    if (done()) return true;
    Step(1, seconds);
  }
  return done();
}

int TransportTest::Send(TransportPeer& peer, uint8_t pipeline, NetworkConnection connection,
                        std::span<const uint8_t> message) {
  SendBuffer buffer;
  const int begun = peer.driver->BeginSend(NetworkPipeline{pipeline}, connection, buffer, message.size());
  if (begun != 0) return begun;
  std::copy(message.begin(), message.end(), buffer.data.begin());
  // EndSend takes the buffer alone, so the message size has to be recorded in it first.
  buffer.length = message.size();
  return peer.driver->EndSend(buffer);
}

// A linear congruential generator whose top byte is used, as its low bits repeat quickly. Seed 0
// starts at state 1, which becomes 0x41C67EA6, so the first byte is 0x41.
std::vector<uint8_t> TransportTest::Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

std::vector<TransportTest::Sent> TransportTest::SentFrom(const Endpoint& from, uint8_t kind) const {
  std::vector<Sent> matching;
  for (const auto& s : sent) {
    // The kind is the datagram's first byte, so empty datagrams are excluded before it is read.
    if (s.from == from && !s.data.empty() && s.data[0] == kind) matching.push_back(s);
  }
  return matching;
}

}  // namespace test_support
