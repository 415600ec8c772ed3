#pragma once
// Drivers on an in-memory network and a manual clock: every step advances the clock, updates every
// peer that is not frozen and records what each one received, so transport behaviour is tested
// deterministically. Expected warnings (protocol errors) go to the captured log.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/InMemoryNetwork.h"
#include "platform/transport/NetworkDriver.h"

namespace test_support {

struct ReceivedEvent {
  engine::transport::NetworkConnection connection;
  engine::transport::NetworkEvent type;
  uint8_t pipeline = 0;
  std::vector<uint8_t> data;
};

struct TransportPeer {
  std::unique_ptr<engine::transport::NetworkDriver> driver;
  std::vector<engine::transport::NetworkConnection> accepted;
  std::vector<ReceivedEvent> events;
  bool frozen = false;    // not updated at all: a peer gone silent
  bool popEvents = true;  // false: events stay queued in the driver

  size_t Count(engine::transport::NetworkEvent type) const;
  // Payloads of the data events on `pipeline`, in arrival order.
  std::vector<std::vector<uint8_t>> Messages(uint8_t pipeline) const;
  // The reason byte of the first disconnect event, if any.
  std::optional<uint8_t> DisconnectReason() const;
};

// Every peer creates these pipelines in this order, so ids agree on both ends.
struct StandardPipelines {
  static constexpr uint8_t kUnpipelined = 0;
  static constexpr uint8_t kFragmentedReliable = 1;  // fragmentation, then reliable sequenced
  static constexpr uint8_t kReliable = 2;
  static constexpr uint8_t kFragmented = 3;
};

class TransportTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 0.010;  // seconds per step: a 100 Hz loop

  TransportTest();

  // Replaces the network (before any peer is added).
  void UseNetwork(engine::transport::InMemoryNetwork::Options options);
  TransportPeer& AddServer();
  TransportPeer& AddClient();
  // Starts connecting `client` to the server and steps until both ends have the connection.
  engine::transport::NetworkConnection ConnectClient(TransportPeer& client);

  void Step(int steps = 1, double seconds = kStep);
  // Steps until `done` holds; false if it still does not after `maxSteps`.
  bool RunUntil(const std::function<bool()>& done, int maxSteps = 5000, double seconds = kStep);

  // One message through BeginSend/EndSend; EndSend's result, or BeginSend's failure.
  static int Send(TransportPeer& peer, uint8_t pipeline, engine::transport::NetworkConnection connection,
                  std::span<const uint8_t> message);
  // Deterministic contents that tell messages apart.
  static std::vector<uint8_t> Pattern(size_t size, uint32_t seed);

  // Every datagram handed to the wire, in order.
  struct Sent {
    engine::transport::Endpoint from;
    engine::transport::Endpoint to;
    std::vector<uint8_t> data;
  };
  std::vector<Sent> sent;
  std::vector<Sent> SentFrom(const engine::transport::Endpoint& from, uint8_t kind) const;

  engine::LogCapture log;
  engine::ManualClock clock;
  engine::transport::NetworkSettings settings;
  std::unique_ptr<engine::transport::InMemoryNetwork> network;
  std::deque<TransportPeer> peers;
  TransportPeer* server = nullptr;

 private:
  TransportPeer& AddPeer();
  void Drain(TransportPeer& peer);
};

}  // namespace test_support
