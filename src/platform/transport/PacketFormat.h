#pragma once
// The driver's packets on the wire: a common header (kind, session token, packet number) and the fields
// of each kind, all little-endian. docs/transport.md is the reference for peers written elsewhere.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine::transport {

enum class PacketKind : uint8_t {
  ConnectRequest = 1,
  ConnectAccept = 2,
  Disconnect = 3,
  Heartbeat = 4,
  Data = 5,
  Ack = 6,
  Batch = 7,  // several Data and Ack packets of one session in one datagram
};

// "VNT1" in wire order: tells our set-up packets from anything else sent to the port.
constexpr uint32_t kProtocolId = 0x31544E56u;

constexpr size_t kCommonHeaderSize = 9;  // kind, token, packet number
// Padded so that the accept it earns is never larger: a spoofed request cannot amplify.
constexpr size_t kConnectRequestSize = 32;
constexpr size_t kConnectAcceptSize = kCommonHeaderSize + 4;
constexpr size_t kDisconnectSize = kCommonHeaderSize + 1;
constexpr size_t kHeartbeatSize = kCommonHeaderSize;
constexpr size_t kDataHeaderSize = kCommonHeaderSize + 1;  // + pipeline id
constexpr size_t kReliableHeaderSize = 8;                  // sequence, ack, ack bits
constexpr size_t kFragmentHeaderSize = 4;                  // message id, index, count
constexpr size_t kAckSize = kDataHeaderSize + 6;           // + ack, ack bits
// A batch entry: length of the kind's fields (u16), then the kind, then the fields.
constexpr size_t kBatchEntryHeaderSize = 3;

// The receive side of a reliable pipeline: `ack` is the newest sequence received with everything before
// it; bit i of `bits` says sequence ack + 1 + i arrived too.
struct AckState {
  uint16_t ack = 0xFFFF;
  uint32_t bits = 0;
};

struct ReliableHeader {
  uint16_t sequence = 0;
  AckState ack;
};

struct FragmentHeader {
  uint16_t messageId = 0;
  uint8_t index = 0;
  uint8_t count = 0;
};

// One received packet, checked for its kind's size. `body` views what follows the fixed fields: for Data
// the stage headers and payload, for Ack the ack state, for Batch the entries.
struct Packet {
  PacketKind kind = PacketKind::Data;
  uint32_t token = 0;
  uint32_t number = 0;
  uint32_t protocolId = 0;  // ConnectRequest, ConnectAccept
  uint8_t reason = 0;       // Disconnect
  uint8_t pipeline = 0;     // Data, Ack
  std::span<const uint8_t> body;
};

// Nullopt for an unknown kind or a size that does not match the kind (for Batch: any malformed entry).
std::optional<Packet> DecodePacket(std::span<const uint8_t> bytes);
// The entries of a decoded Batch, each as the Data or Ack packet it stands for (with the batch's token
// and number). False when an entry is malformed: a batch is taken whole or not at all.
bool DecodeBatch(const Packet& batch, std::vector<Packet>& entries);

// Appends the common header; the kind-specific fields follow with the Put helpers.
void PutHeader(std::vector<uint8_t>& out, PacketKind kind, uint32_t token, uint32_t number);
void PutU16(std::vector<uint8_t>& out, uint16_t value);
void PutU32(std::vector<uint8_t>& out, uint32_t value);
void PutReliableHeader(std::vector<uint8_t>& out, const ReliableHeader& header);
void PutAckState(std::vector<uint8_t>& out, const AckState& state);
void PutFragmentHeader(std::vector<uint8_t>& out, const FragmentHeader& header);

uint16_t GetU16(std::span<const uint8_t> bytes, size_t offset);
uint32_t GetU32(std::span<const uint8_t> bytes, size_t offset);
// Nullopt when `bytes` is too short; the rest follows the header.
std::optional<ReliableHeader> GetReliableHeader(std::span<const uint8_t> bytes);
std::optional<AckState> GetAckState(std::span<const uint8_t> bytes);
std::optional<FragmentHeader> GetFragmentHeader(std::span<const uint8_t> bytes);

}  // namespace engine::transport
