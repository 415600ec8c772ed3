// Round trip of an unreliable 30-byte message, client to server and back, on loopback, per transport
// kind: median and 99th percentile in microseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/DtlsInterface.h"
#include "platform/transport/NetworkDriver.h"
#include "platform/transport/UdpInterface.h"
#include "platform/transport/WebSocketInterface.h"
#include "support/TestCertificates.h"

using namespace engine::transport;

namespace {

constexpr int kRoundTrips = 2000;
constexpr size_t kMessageSize = 30;

enum class Kind { Udp, Dtls, WebSocket, SecureWebSocket };

// The two ends of one transport kind, held only until Measure moves each into its driver.
struct Pair {
  std::unique_ptr<NetworkInterface> server;
  std::unique_ptr<NetworkInterface> client;
};

// Builds matching ends for one kind. DTLS wraps a UDP interface of its own, while the WebSocket
// interface becomes secure through the constructor that also takes secure settings.
Pair Interfaces(Kind kind, const NetworkSettings& settings, const test_support::TestPki& pki,
                const engine::Clock* clock) {
  const SecureServerSettings serverSecure{pki.serverChainPem, pki.serverKeyPem};
  // The client gets the CA and the address it expects; main passes the same address to
  // MakeTestPki.
  const SecureClientSettings clientSecure{pki.caPem, "127.0.0.1"};
  switch (kind) {
    case Kind::Udp: return {std::make_unique<UdpInterface>(settings), std::make_unique<UdpInterface>(settings)};
    case Kind::Dtls:
      return {std::make_unique<DtlsInterface>(std::make_unique<UdpInterface>(settings), serverSecure, clock),
              std::make_unique<DtlsInterface>(std::make_unique<UdpInterface>(settings), clientSecure, clock)};
    case Kind::WebSocket:
      return {std::make_unique<WebSocketInterface>(settings, clock),
              std::make_unique<WebSocketInterface>(settings, clock)};
    case Kind::SecureWebSocket:
      return {std::make_unique<WebSocketInterface>(settings, serverSecure, clock),
              std::make_unique<WebSocketInterface>(settings, clientSecure, clock)};
  }
  // Reached only by a value outside the enumeration, since every enumerator returns above.
  throw std::logic_error("kind");
}

// Fills a buffer lent by BeginSend and hands it back through EndSend. Returns false if BeginSend
// gives a negative status or EndSend gives zero or less. It does not flush; callers do that
// straight after, so that the message leaves at once.
bool Send(NetworkDriver& driver, NetworkConnection connection) {
  SendBuffer buffer;
  if (driver.BeginSend(NetworkPipeline::Null(), connection, buffer) < 0) return false;
  std::fill_n(buffer.data.begin(), kMessageSize, uint8_t{0x42});
  buffer.length = kMessageSize;
  return driver.EndSend(buffer) > 0;
}

std::vector<double> Measure(Kind kind, const test_support::TestPki& pki) {
  // The interfaces and both drivers hold a pointer to this clock. Being declared first, it is
  // destroyed last.
  engine::RealClock clock;
  const NetworkSettings settings;
  Pair pair = Interfaces(kind, settings, pki, &clock);
  NetworkDriver server(std::move(pair.server), settings, &clock);
  // Port 0 lets the system choose a free port, so the client can ask for the server's endpoint
  // only after Bind.
  if (server.Bind(Endpoint::Loopback(0)) != 0 || server.Listen() != 0) throw std::runtime_error("bind");
  NetworkDriver client(std::move(pair.client), settings, &clock);
  const NetworkConnection connection = client.Connect(Endpoint::Loopback(server.localEndpoint().port));

  NetworkConnection accepted;
  bool connected = false;
  std::span<const uint8_t> data;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Both ends run on this one thread, so the handshake advances only as the two drivers are
  // updated in turn. The deadline turns a handshake that never finishes into an error.
  while (!connected || !accepted.IsCreated()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no connection");
    client.Update();
    while (client.PopEventForConnection(connection, data) != NetworkEvent::Empty) connected = true;
    server.Update();
    if (!accepted.IsCreated()) accepted = server.Accept();
  }

  std::vector<double> samples;
  samples.reserve(kRoundTrips);
  for (int i = 0; i < kRoundTrips; ++i) {
    // The sample runs from before the client's send until the echo has been popped, so it includes
    // filling, flushing and polling at both ends.
    const auto start = std::chrono::steady_clock::now();
    if (!Send(client, connection)) throw std::runtime_error("send");
    client.FlushSend();
    bool back = false;
    while (!back) {
      server.Update();
      NetworkEvent event;
      // Drains the queue until Empty, skipping events other than Data.
      while ((event = server.PopEventForConnection(accepted, data)) != NetworkEvent::Empty)
        if (event == NetworkEvent::Data) {
          // The reply is a new message of the same size and fill, not a copy of the received
          // bytes.
          Send(server, accepted);
          server.FlushSend();
        }
      client.Update();
      while ((event = client.PopEventForConnection(connection, data)) != NetworkEvent::Empty)
        if (event == NetworkEvent::Data) back = true;
    }
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  // Sorted in ascending order because main reads the percentiles by index.
  std::sort(samples.begin(), samples.end());
  return samples;
}

}  // namespace

int main() {
  engine::LogCapture quiet;
  // Made once and shared by all kinds; only the DTLS and secure WebSocket interfaces are given its
  // certificates.
  const test_support::TestPki pki = test_support::MakeTestPki({"localhost"}, {"127.0.0.1"});
  std::printf("round trip of a %zu-byte unreliable message on loopback, %d samples\n", kMessageSize, kRoundTrips);
  std::printf("%-18s %12s %12s\n", "transport", "median (us)", "p99 (us)");
  const std::pair<Kind, const char*> kinds[] = {{Kind::Udp, "UDP"},
                                                {Kind::Dtls, "DTLS"},
                                                {Kind::WebSocket, "WebSocket"},
                                                {Kind::SecureWebSocket, "Secure WebSocket"}};
  for (const auto& [kind, name] : kinds) {
    const std::vector<double> samples = Measure(kind, pki);
    // With 2000 sorted samples the median is index 1000 and the 99th percentile index 1980, which
    // leaves 19 samples after it.
    std::printf("%-18s %12.1f %12.1f\n", name, samples[samples.size() / 2], samples[samples.size() * 99 / 100]);
  }
  return 0;
}
