#pragma once
// Every tunable of the transport in one place. The defaults are the network client's fixed settings;
// the server uses the same values so both ends time out alike.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine::transport {

struct SecureClientSettings {
  std::string caPem;       // PEM text of the certificate authority the server's chain must end in
  std::string serverName;  // host name or IPv4 literal the server certificate must carry; never empty
};

struct SecureServerSettings {
  std::string certificateChainPem;  // the server certificate first, then intermediates
  std::string privateKeyPem;
};

struct NetworkSettings {
  // Connection set-up: a request every connectTimeoutMS, at most maxConnectAttempts of them.
  int connectTimeoutMS = 1000;
  int maxConnectAttempts = 10;
  // Nothing received for this long ends the connection with Timeout.
  int disconnectTimeoutMS = 30000;
  // Nothing sent for this long sends a heartbeat, which keeps NAT mappings and the peer's timer alive.
  int heartbeatTimeoutMS = 30000;
  // How long a client keeps trying to re-establish a link that broke before giving up with Timeout.
  int reconnectionTimeoutMS = 2000;
  // 0: no limit on, and no fixed, time between updates.
  int maxFrameTimeMS = 0;
  int fixedFrameTimeMS = 0;
  // Messages waiting per connection; beyond these, received unreliable messages are dropped and sends fail.
  int receiveQueueCapacity = 1024;
  int sendQueueCapacity = 512;
  // Largest datagram or WebSocket message on the wire, headers included. No path-MTU discovery: 1400
  // fits every common path (Ethernet 1500 less IP, UDP and tunnel headers).
  int maxMessageSize = 1400;
  bool pathMtuDiscovery = false;

  // Reliable sequenced stage.
  int reliableWindowSize = 32;
  int minimumResendTimeMS = 64;
  int maximumResendTimeMS = 200;

  // Fragmentation stage: the largest message it reassembles.
  int fragmentationPayloadCapacity = 16389;

  // Server: sessions whose ConnectRequest is not confirmed yet (the source address may be forged).
  // Beyond this the oldest is forgotten, so a flood of requests costs a fixed amount of memory; far
  // more than the players who could join within the same round trip.
  int maxUnconfirmedSessions = 1024;
};

}  // namespace engine::transport
