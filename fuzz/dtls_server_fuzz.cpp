// A DTLS server faces datagrams from strangers: each chunk of the input is one datagram from one of a
// few addresses. The cookie exchange must keep nothing for them and no input may crash the server.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/services/LogCapture.h"
#include "platform/transport/DtlsInterface.h"
#include "platform/transport/InMemoryNetwork.h"
#include "support/TestCertificates.h"

using namespace engine::transport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static engine::LogCapture quiet;
  static engine::ManualClock clock;
  static const test_support::TestPki pki = test_support::MakeTestPki({"localhost"}, {"127.0.0.1"});
  static InMemoryNetwork network(&clock);
  static std::unique_ptr<DtlsInterface> server = [] {
    auto s = std::make_unique<DtlsInterface>(network.CreateInterface(),
                                             SecureServerSettings{pki.serverChainPem, pki.serverKeyPem}, &clock);
    s->Bind(Endpoint::Any(4433));
    s->Listen();
    return s;
  }();

  const std::span<const uint8_t> input(bytes, size);
  std::vector<LinkEvent> events;
  size_t at = 0;
  while (at + 2 <= input.size()) {
    const uint8_t from = input[at] & 3;
    const size_t length = input[at + 1] * 4u + (input[at] >> 2);
    at += 2;
    std::vector<uint8_t> datagram(input.begin() + static_cast<std::ptrdiff_t>(at),
                                  input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + length)));
    at += length;
    network.Inject({0x0A0000F0u + from, static_cast<uint16_t>(5000 + from)}, server->localEndpoint(),
                   std::move(datagram));
    clock.Advance(0.01);
    events.clear();
    server->Poll(events);
  }
  return 0;
}
