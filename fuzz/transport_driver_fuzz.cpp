// A server driver faces a raw peer that speaks whatever the fuzzer says. The peer first connects
// properly (so the bytes also reach a live session), then sends each chunk of the input as one datagram,
// or as one WebSocket-style message when the first byte picks the stream network. Chunks can carry the
// live token and a fresh packet number so they get past the session checks into the reliable and
// fragmentation headers. Nothing may crash; the driver may end the session (protocol errors).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/InMemoryNetwork.h"
#include "platform/transport/NetworkDriver.h"

using namespace engine::transport;

namespace {

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The set-up packets as docs/transport.md lays them out.
std::vector<uint8_t> ConnectRequest(uint32_t token) {
  std::vector<uint8_t> packet(32, 0);
  packet[0] = 1;
  PutU32(packet, 1, token);
  PutU32(packet, 9, 0x31544E56u);
  return packet;
}

std::vector<uint8_t> Heartbeat(uint32_t token, uint32_t number) {
  std::vector<uint8_t> packet(9, 0);
  packet[0] = 4;
  PutU32(packet, 1, token);
  PutU32(packet, 5, number);
  return packet;
}

void Drain(NetworkDriver& server, std::vector<NetworkConnection>& accepted) {
  server.Update();
  for (NetworkConnection c; (c = server.Accept()).IsCreated();) accepted.push_back(c);
  std::span<const uint8_t> data;
  for (NetworkConnection c : accepted)
    while (server.PopEventForConnection(c, data) != NetworkEvent::Empty) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static engine::LogCapture quiet;
  if (size < 1) return 0;
  const std::span<const uint8_t> input(bytes, size);
  const bool stream = (input[0] & 1) != 0;

  engine::ManualClock clock;
  InMemoryNetwork network(&clock, {stream ? InMemoryNetwork::Mode::Stream : InMemoryNetwork::Mode::Datagram, 1472, 7});
  const NetworkSettings settings;
  NetworkDriver server(network.CreateInterface(), settings, &clock);
  server.CreatePipeline({PipelineStage::Fragmentation, PipelineStage::ReliableSequenced});
  server.CreatePipeline({PipelineStage::ReliableSequenced});
  server.CreatePipeline({PipelineStage::Fragmentation});
  if (server.Bind(Endpoint::Any(7777)) != 0 || server.Listen() != 0) return 0;

  std::unique_ptr<NetworkInterface> peer = network.CreateInterface();
  const LinkId link = peer->Open(server.localEndpoint());
  std::vector<LinkEvent> events;
  std::vector<NetworkConnection> accepted;
  constexpr uint32_t kToken = 0x5EED1234u;
  bool opened = false;
  for (int step = 0; step < 20 && !opened; ++step) {
    clock.Advance(0.01);
    Drain(server, accepted);
    events.clear();
    peer->Poll(events);
    for (const LinkEvent& e : events) opened = opened || e.type == LinkEventType::Opened;
  }
  peer->Send(link, ConnectRequest(kToken));
  for (int step = 0; step < 5; ++step) {
    clock.Advance(0.01);
    Drain(server, accepted);
    events.clear();
    peer->Poll(events);
  }
  uint32_t number = 1;
  peer->Send(link, Heartbeat(kToken, number++));

  // Chunks: [flags][length][bytes]; flag 1 writes the live token and the next packet number.
  size_t at = 1;
  while (at + 2 <= input.size()) {
    const uint8_t flags = input[at];
    const size_t length = input[at + 1] * 8u + (flags >> 4);
    at += 2;
    std::vector<uint8_t> chunk(input.begin() + static_cast<std::ptrdiff_t>(at),
                               input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + length)));
    at += length;
    if ((flags & 1) != 0 && chunk.size() >= 9) {
      PutU32(chunk, 1, kToken);
      PutU32(chunk, 5, number++);
    }
    peer->Send(link, chunk);
    clock.Advance((flags & 2) != 0 ? 0.3 : 0.001);  // sometimes long enough for resends and acks
    Drain(server, accepted);
    events.clear();
    peer->Poll(events);
  }
  return 0;
}
