/*
 * Turns packets into bytes and back without keeping any state. The Put functions append to the
 * caller's vector, so call order is wire order: the header first, then the kind's fields.
 * DecodePacket checks a datagram's size against its kind before reading the fields, and
 * DecodeBatch then splits a Batch into packets of the same shape. Decoded bodies are views into
 * the received bytes, which must outlive them.
 */
#include "platform/transport/PacketFormat.h"

#include "platform/transport/LittleEndian.h"

namespace engine::transport {

// Does no bounds check: the caller must already know that offset + 2 bytes exist.
uint16_t GetU16(std::span<const uint8_t> bytes, size_t offset) {
  return little_endian::Load<uint16_t>(bytes.data() + offset);
}

uint32_t GetU32(std::span<const uint8_t> bytes, size_t offset) {
  return little_endian::Load<uint32_t>(bytes.data() + offset);
}

namespace {

template <class T>
void PutLittleEndian(std::vector<uint8_t>& out, T value) {
  const size_t offset = out.size();
  // Growing may move the storage, so the write position is kept as an offset and the pointer is
  // taken only afterwards.
  out.resize(offset + sizeof(T));
  little_endian::Store(out.data() + offset, value);
}

}  // namespace

void PutU16(std::vector<uint8_t>& out, uint16_t value) { PutLittleEndian(out, value); }

void PutU32(std::vector<uint8_t>& out, uint32_t value) { PutLittleEndian(out, value); }

void PutHeader(std::vector<uint8_t>& out, PacketKind kind, uint32_t token, uint32_t number) {
  out.push_back(static_cast<uint8_t>(kind));
  PutU32(out, token);
  PutU32(out, number);
}

void PutAckState(std::vector<uint8_t>& out, const AckState& state) {
  PutU16(out, state.ack);
  PutU32(out, state.bits);
}

void PutReliableHeader(std::vector<uint8_t>& out, const ReliableHeader& header) {
  PutU16(out, header.sequence);
  PutAckState(out, header.ack);
}

void PutFragmentHeader(std::vector<uint8_t>& out, const FragmentHeader& header) {
  PutU16(out, header.messageId);
  out.push_back(header.index);
  out.push_back(header.count);
}

std::optional<AckState> GetAckState(std::span<const uint8_t> bytes) {
  // Two bytes of ack plus four of bits; extra bytes are ignored.
  if (bytes.size() < 6) return std::nullopt;
  return AckState{GetU16(bytes, 0), GetU32(bytes, 2)};
}

std::optional<ReliableHeader> GetReliableHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < kReliableHeaderSize) return std::nullopt;
  return ReliableHeader{GetU16(bytes, 0), AckState{GetU16(bytes, 2), GetU32(bytes, 4)}};
}

std::optional<FragmentHeader> GetFragmentHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < kFragmentHeaderSize) return std::nullopt;
  return FragmentHeader{GetU16(bytes, 0), bytes[2], bytes[3]};
}

namespace {

// Size of the fields after the common header that a batch entry of `kind` may have.
bool EntryFieldsFit(PacketKind kind, size_t fields) {
  // At least 10 - 9 = 1 byte, the pipeline id, which DecodeBatch reads unchecked; an Ack needs
  // exactly 16 - 9 = 7.
  if (kind == PacketKind::Data) return fields >= kDataHeaderSize - kCommonHeaderSize;
  if (kind == PacketKind::Ack) return fields == kAckSize - kCommonHeaderSize;
  return false;  // set-up and control packets always travel alone
}

// Calls `visit(kind, fields)` for each entry of a batch body, in order; false at the first malformed one.
template <typename Visit>
bool WalkBatch(std::span<const uint8_t> body, Visit&& visit) {
  if (body.empty()) return false;
  size_t offset = 0;
  while (offset < body.size()) {
    if (body.size() - offset < kBatchEntryHeaderSize) return false;
    const size_t fields = GetU16(body, offset);
    const auto kind = static_cast<PacketKind>(body[offset + 2]);
    offset += kBatchEntryHeaderSize;
    // Comparing with the bytes left keeps the view inside the body. A lone Ack entry has length 7
    // in a 10-byte body: 3 for the entry header, 7 for the fields.
    if (body.size() - offset < fields || !EntryFieldsFit(kind, fields)) return false;
    visit(kind, body.subspan(offset, fields));
    offset += fields;
  }
  return true;
}

}  // namespace

bool DecodeBatch(const Packet& batch, std::vector<Packet>& entries) {
  entries.clear();
  if (batch.kind != PacketKind::Batch) return false;
  const bool sound = WalkBatch(batch.body, [&](PacketKind kind, std::span<const uint8_t> fields) {
    Packet& entry = entries.emplace_back();
    entry.kind = kind;
    entry.token = batch.token;
    entry.number = batch.number;
    entry.pipeline = fields[0];
    entry.body = fields.subspan(1);
  });
  // Entries before the malformed one were already appended, so they are removed again.
  if (!sound) entries.clear();
  return sound;
}

std::optional<Packet> DecodePacket(std::span<const uint8_t> bytes) {
  if (bytes.size() < kCommonHeaderSize) return std::nullopt;
  Packet packet;
  packet.kind = static_cast<PacketKind>(bytes[0]);
  packet.token = GetU32(bytes, 1);
  packet.number = GetU32(bytes, 5);
  const size_t size = bytes.size();
  switch (packet.kind) {
    case PacketKind::ConnectRequest:
      if (size != kConnectRequestSize) return std::nullopt;
      // Only the first 4 of the 23 bytes after the header are read; the other 19 are padding and
      // are not checked.
      packet.protocolId = GetU32(bytes, kCommonHeaderSize);
      return packet;
    case PacketKind::ConnectAccept:
      if (size != kConnectAcceptSize) return std::nullopt;
      packet.protocolId = GetU32(bytes, kCommonHeaderSize);
      return packet;
    case PacketKind::Disconnect:
      if (size != kDisconnectSize) return std::nullopt;
      packet.reason = bytes[kCommonHeaderSize];
      return packet;
    case PacketKind::Heartbeat:
      if (size != kHeartbeatSize) return std::nullopt;
      return packet;
    case PacketKind::Data:
    case PacketKind::Ack:
      // Data may end right after its pipeline id, giving an empty body; an Ack always leaves the 6
      // bytes GetAckState needs.
      if (packet.kind == PacketKind::Data ? size < kDataHeaderSize : size != kAckSize) return std::nullopt;
      packet.pipeline = bytes[kCommonHeaderSize];
      packet.body = bytes.subspan(kDataHeaderSize);
      return packet;
    case PacketKind::Batch:
      packet.body = bytes.subspan(kCommonHeaderSize);
      // The empty visitor makes this a check only, so a bad entry rejects the whole datagram
      // before any entry is used.
      if (!WalkBatch(packet.body, [](PacketKind, std::span<const uint8_t>) {})) return std::nullopt;
      return packet;
  }
  // Reached when the kind byte matches no enumerator, since the cast accepts any value.
  return std::nullopt;
}

}  // namespace engine::transport
