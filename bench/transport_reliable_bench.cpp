// Reliable sequenced delivery of 10,000 messages of 100 bytes through a lossy loopback relay, side by
// side with ENet's reliable channel through the same relay. Prints both times and their ratio per loss
// rate, and how many of our sends the full window of 32 refused, which shows when the window is what
// limits us. Loss rates in percent may be given on the command line (default 0 5 20).

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/NetworkDriver.h"
#include "platform/transport/UdpInterface.h"
#include "relay/ShapingRelay.h"

using namespace engine::transport;

namespace {

constexpr int kMessages = 10000;
constexpr size_t kMessageSize = 100;
constexpr uint32_t kRelaySeed = 20261222;

using Seconds = std::chrono::duration<double>;

struct DriverRun {
  double seconds = 0;
  // Sends refused with NetworkSendQueueFull (the window of 32 was full), once per pass of the loop: about
  // one per round trip when the window paces us, far more while it waits for a resend.
  uint64_t refused = 0;
};

// Our driver: client sends, server receives and checks the order.
DriverRun RunDriver(double loss) {
  engine::RealClock clock;
  const NetworkSettings settings;
  NetworkDriver server(std::make_unique<UdpInterface>(settings), settings, &clock);
  server.CreatePipeline({PipelineStage::ReliableSequenced});
  if (server.Bind(Endpoint::Loopback(0)) != 0 || server.Listen() != 0) throw std::runtime_error("server bind");
  ShapingRelay relay(ShapingRelay::Mode::Datagram, 0, server.localEndpoint().port, RelayConditions{loss}, kRelaySeed);
  NetworkDriver client(std::make_unique<UdpInterface>(settings), settings, &clock);
  const NetworkPipeline pipeline = client.CreatePipeline({PipelineStage::ReliableSequenced});
  const NetworkConnection connection = client.Connect(Endpoint::Loopback(relay.port()));

  NetworkConnection accepted;
  bool connected = false;
  std::span<const uint8_t> data;
  while (!connected || !accepted.IsCreated()) {
    client.Update();
    while (client.PopEventForConnection(connection, data) != NetworkEvent::Empty) connected = true;
    relay.Pump();
    server.Update();
    if (!accepted.IsCreated()) accepted = server.Accept();
    relay.Pump();
  }

  const auto start = std::chrono::steady_clock::now();
  DriverRun run;
  int sent = 0;
  int received = 0;
  while (received < kMessages) {
    // As the game does it each frame: receive (acks free the window), send, then flush what was sent.
    client.Update();
    while (client.PopEventForConnection(connection, data) != NetworkEvent::Empty) {
    }
    while (sent < kMessages) {
      SendBuffer buffer;
      if (const int status = client.BeginSend(pipeline, connection, buffer); status < 0) {
        if (status == static_cast<int>(StatusCode::NetworkSendQueueFull)) ++run.refused;
        break;
      }
      std::memset(buffer.data.data(), 0, kMessageSize);
      std::memcpy(buffer.data.data(), &sent, sizeof sent);
      buffer.length = kMessageSize;
      if (client.EndSend(buffer) < 0) break;
      ++sent;
    }
    client.FlushSend();
    relay.Pump();
    server.Update();
    NetworkEvent event;
    while ((event = server.PopEventForConnection(accepted, data)) != NetworkEvent::Empty) {
      if (event != NetworkEvent::Data) continue;
      int index;
      std::memcpy(&index, data.data(), sizeof index);
      if (index != received) throw std::runtime_error("out of order");
      ++received;
    }
    relay.Pump();
  }
  run.seconds = Seconds(std::chrono::steady_clock::now() - start).count();
  return run;
}

double RunEnet(double loss) {
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = 0;
  ENetHost* server = enet_host_create(&address, 1, 1, 0, 0);
  if (!server) throw std::runtime_error("enet server");
  const std::unique_ptr<ENetHost, decltype(&enet_host_destroy)> serverOwner(server, &enet_host_destroy);
  ENetAddress bound{};
  enet_socket_get_address(server->socket, &bound);
  ShapingRelay relay(ShapingRelay::Mode::Datagram, 0, bound.port, RelayConditions{loss}, kRelaySeed);
  ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
  if (!client) throw std::runtime_error("enet client");
  const std::unique_ptr<ENetHost, decltype(&enet_host_destroy)> clientOwner(client, &enet_host_destroy);
  ENetAddress target{};
  enet_address_set_host_ip(&target, "127.0.0.1");
  target.port = relay.port();
  ENetPeer* peer = enet_host_connect(client, &target, 1, 0);

  ENetEvent event;
  bool clientConnected = false;
  bool serverConnected = false;
  while (!clientConnected || !serverConnected) {
    while (enet_host_service(client, &event, 0) > 0)
      if (event.type == ENET_EVENT_TYPE_CONNECT) clientConnected = true;
    relay.Pump();
    while (enet_host_service(server, &event, 0) > 0)
      if (event.type == ENET_EVENT_TYPE_CONNECT) serverConnected = true;
    relay.Pump();
  }

  const auto start = std::chrono::steady_clock::now();
  std::vector<uint8_t> message(kMessageSize, 0);
  for (int i = 0; i < kMessages; ++i) {
    std::memcpy(message.data(), &i, sizeof i);
    enet_peer_send(peer, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
  }
  int received = 0;
  while (received < kMessages) {
    while (enet_host_service(client, &event, 0) > 0)
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) return -1;  // ENet gave up on the peer under this loss
    relay.Pump();
    while (enet_host_service(server, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) return -1;  // ENet gave up on the peer under this loss
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      int index;
      std::memcpy(&index, event.packet->data, sizeof index);
      enet_packet_destroy(event.packet);
      if (index != received) throw std::runtime_error("enet out of order");
      ++received;
    }
    relay.Pump();
  }
  return Seconds(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> losses;
  for (int i = 1; i < argc; ++i) losses.push_back(std::atof(argv[i]) / 100);
  if (losses.empty()) losses = {0.0, 0.05, 0.20};
  engine::LogCapture quiet;
  if (enet_initialize() != 0) {
    std::fprintf(stderr, "enet_initialize failed\n");
    return 1;
  }
  std::printf("%d reliable messages of %zu bytes through a lossy loopback relay\n", kMessages, kMessageSize);
  std::printf("%6s %12s %12s %8s %22s\n", "loss", "ours (s)", "ENet (s)", "ratio", "refused: window full");
  try {
    for (const double loss : losses) {
      const DriverRun ours = RunDriver(loss);
      const double enet = RunEnet(loss);
      if (enet < 0)
        std::printf("%5.0f%% %12.3f %12s %8s %22llu\n", loss * 100, ours.seconds, "dropped", "-",
                    static_cast<unsigned long long>(ours.refused));
      else
        std::printf("%5.0f%% %12.3f %12.3f %8.2f %22llu\n", loss * 100, ours.seconds, enet, ours.seconds / enet,
                    static_cast<unsigned long long>(ours.refused));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "transport_reliable_bench: %s\n", e.what());
    enet_deinitialize();
    return 1;
  }
  enet_deinitialize();
  return 0;
}
