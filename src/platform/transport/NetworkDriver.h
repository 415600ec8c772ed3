#pragma once
// The message transport both the client and the dev server use: connections over a NetworkInterface
// with set-up, heartbeats, time-outs and disconnect reasons, and pipelines that fragment and deliver
// reliably in order. Polled from the main thread: Update does all receiving and timing work before it
// returns; FlushSend hands queued packets to the interface.
//
//   auto driver = NetworkDriver(std::make_unique<UdpInterface>(), settings);
//   auto reliable = driver.CreatePipeline({PipelineStage::ReliableSequenced});
//   auto connection = driver.Connect(Endpoint::Loopback(7777));
//   each frame: driver.Update(); while ((event = driver.PopEventForConnection(connection, data)) != Empty) ...
//
// The wire format is written down in docs/transport.md.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "platform/transport/Endpoint.h"
#include "platform/transport/NetworkInterface.h"
#include "platform/transport/NetworkSettings.h"
#include "platform/transport/StatusCode.h"

namespace engine {
class Clock;
}

namespace engine::transport {

enum class NetworkEvent : uint8_t { Empty, Data, Connect, Disconnect };

enum class ConnectionState : uint8_t { Disconnected, Connecting, Connected, Disconnecting };

enum class PipelineStage : uint8_t { Fragmentation, ReliableSequenced };

// Pipeline 0 is the unpipelined channel (unreliable, unsequenced); created pipelines count up from 1.
struct NetworkPipeline {
  uint8_t id = 0;
  static constexpr NetworkPipeline Null() { return {}; }
  friend bool operator==(NetworkPipeline, NetworkPipeline) = default;
};

// A handle that stays safe after its connection ended: a reused slot gets a new version.
struct NetworkConnection {
  uint32_t index = 0;
  uint32_t version = 0;  // 0: the "none" handle
  bool IsCreated() const { return version != 0; }
  friend bool operator==(NetworkConnection, NetworkConnection) = default;
};

// Room for one outgoing message, from BeginSend to EndSend.
struct SendBuffer {
  std::span<uint8_t> data;  // capacity the pipeline grants
  size_t length = 0;        // bytes the caller wrote
  uint64_t handle = 0;      // 0 when not begun
};

struct DriverCounters {
  uint64_t packetsReceived = 0;
  uint64_t packetsSent = 0;
  uint64_t bytesSent = 0;
  uint64_t packetsDropped = 0;            // malformed, unknown connection, bad token, after close
  uint64_t messagesDroppedQueueFull = 0;  // unreliable messages beyond the receive queue
  uint64_t resends = 0;
};

class NetworkDriver {
 public:
  // `clock` gives the time for every timer; the engine's clock when null.
  NetworkDriver(std::unique_ptr<NetworkInterface> networkInterface, NetworkSettings settings,
                const Clock* clock = nullptr);
  ~NetworkDriver();
  NetworkDriver(const NetworkDriver&) = delete;
  NetworkDriver& operator=(const NetworkDriver&) = delete;

  const NetworkSettings& settings() const;
  NetworkInterface& networkInterface();

  // Ids follow creation order from 1; both ends must create the same pipelines in the same order.
  NetworkPipeline CreatePipeline(std::initializer_list<PipelineStage> stages);

  // Server side; 0 on success, negative on failure.
  int Bind(const Endpoint& local);
  int Listen();
  Endpoint localEndpoint() const;
  // The next connection that finished set-up, or the none handle.
  NetworkConnection Accept();

  // Client side: starts connecting; a Connect or Disconnect event follows.
  NetworkConnection Connect(const Endpoint& remote);
  // Says goodbye to the peer and ends the connection at once (no event for it on this side).
  int Disconnect(NetworkConnection connection);
  ConnectionState GetConnectionState(NetworkConnection connection) const;
  Endpoint RemoteEndpoint(NetworkConnection connection) const;

  // A writer for one message on `pipeline`; fails with NetworkIdMismatch, NetworkStateMismatch,
  // NetworkArgumentMismatch, NetworkPacketOverflow (requiredPayloadSize too large) or NetworkSendQueueFull.
  int BeginSend(NetworkPipeline pipeline, NetworkConnection connection, SendBuffer& buffer,
                size_t requiredPayloadSize = 0);
  // Queues the message; bytes accepted (> 0) or a negative status. The buffer is reset either way.
  int EndSend(SendBuffer& buffer);
  void AbortSend(SendBuffer& buffer);

  // The oldest event of one connection. For Data, `data` views the message until the next Update;
  // for Disconnect, it holds the reason byte, then the transport's words for it when it gave any (why
  // the server certificate was refused), until the next Update.
  NetworkEvent PopEventForConnection(NetworkConnection connection, std::span<const uint8_t>& data,
                                     NetworkPipeline* pipeline = nullptr);
  // The oldest event of any connection.
  NetworkEvent PopEvent(NetworkConnection& connection, std::span<const uint8_t>& data,
                        NetworkPipeline* pipeline = nullptr);

  // Receives, runs timers (connect attempts, resends, heartbeats, time-outs) and flushes; completes
  // before it returns.
  void Update();
  // Hands every queued packet to the interface now.
  void FlushSend();

  DriverCounters counters() const;
  // Connections that are not over, a server's unconfirmed sessions included.
  size_t sessionCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::transport
