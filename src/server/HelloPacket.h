#pragma once
// The client's hello, repeated until the handshake completes: request, protocol magic, app version,
// join request, player id and the device parameters. Also the reasons a client packet is dropped,
// shared with the state packet parser, and their counters.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

// Why a client packet was dropped. None means it parsed.
enum class PacketRejection : uint8_t {
  None,
  TooShort,          // a field or record runs past the end of the packet
  BadMagic,          // the hello does not carry "VNTR"
  BadRequest,        // first field neither a request the client sends nor a packet number
  BadJoinRequest,    // join request outside player, spectator, highlights, replay
  BadFlags,          // reserved bits of the state flags byte set
  BadFloat,          // a float field that is NaN or infinite
  TrailingBytes,     // bytes after the last field; the client never writes any
  UnknownEventType,  // an event type byte without an event class
  ServerEventType,   // an event class that only the server sends
  TooManyEvents,     // more events in one packet than any client frame queues
  Count,
};

const char* ToString(PacketRejection reason);

// Dropped packets per reason; the server keeps one per client and one in total.
class RejectionCounters {
 public:
  void Add(PacketRejection reason);
  uint64_t Count(PacketRejection reason) const;
  // Every rejection, None excluded.
  uint64_t Total() const;
  // "reason=n" for each reason seen, space separated, in enum order; empty when nothing was dropped.
  std::string Summary() const;

 private:
  std::array<uint64_t, static_cast<size_t>(PacketRejection::Count)> counts_{};
};

struct HelloPacket {
  // 0, or the client's disconnect (-1) or restart-handshake (-2) request.
  int16_t request = 0;
  uint32_t appVersion = 0;
  // JoinFlag_Request* of ClientState: player, spectator, highlights, replay.
  uint8_t joinRequest = 0;
  // 0 when the client has no identity; the high half is sent only with a non-zero player number.
  uint64_t playerID = 0;
  // Key and value of each device parameter, in the order sent; ill-formed UTF-8 (a text cut inside a
  // character at 255 bytes) reads as U+FFFD, as the client reads event texts.
  std::vector<std::pair<std::string, std::string>> parameters;

  bool disconnectRequest() const;
  bool restartHandshakeRequest() const;
  // Value of the first parameter named `key`, or nullptr.
  const std::string* Parameter(std::string_view key) const;
};

// Parses a whole hello (after the transport's framing); `out` is reset first and filled only in part
// when the packet is rejected.
PacketRejection ParseHello(std::span<const uint8_t> packet, HelloPacket& out);

}  // namespace devserver
