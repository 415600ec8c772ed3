// The real links of NetworkClient, kept apart so tests and tools that replace them need no sockets.

#include <memory>

#include "connection/NetworkClient.h"
#include "platform/transport/DtlsInterface.h"
#include "platform/transport/UdpInterface.h"
#include "platform/transport/WebSocketInterface.h"

namespace transport = engine::transport;

// The caller owns the returned link, a new one for each call. The switch has no default: UDP
// breaks out of it to the last return, and so would a value outside the enum, so the function
// returns a UDP link rather than ending without a value.
std::unique_ptr<transport::NetworkInterface> NetworkClient::CreateInterface(
    TransportKind kind, const transport::NetworkSettings& settings, const transport::SecureClientSettings& secure,
    const engine::Clock* clock) {
  switch (kind) {
    case TransportKind::DTLS:
      // The DTLS link takes ownership of the UDP link it is layered on.
      return std::make_unique<transport::DtlsInterface>(std::make_unique<transport::UdpInterface>(settings), secure,
                                                        clock);
    case TransportKind::WebSocket: return std::make_unique<transport::WebSocketInterface>(settings, clock);
    case TransportKind::SecureWebSocket:
      return std::make_unique<transport::WebSocketInterface>(settings, secure, clock);
    case TransportKind::UDP: break;
  }
  return std::make_unique<transport::UdpInterface>(settings);
}
