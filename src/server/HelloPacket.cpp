/*
 * Parses a client's hello datagram into a HelloPacket, or says why it was dropped, and tallies
 * such reasons. ParseHello reads the fields in wire order and returns at the first check that
 * fails, so the order of the checks decides which reason is reported. The reason's numeric value
 * indexes both the name table and the counter array.
 */
#include "server/HelloPacket.h"

#include <algorithm>
#include <iterator>

#include "events/WireString.h"
#include "platform/transport/PacketReader.h"
#include "replication/ClientState.h"

namespace devserver {

namespace {

// ToString indexes this by enum value, so the names must stay in enum order; the assertion below
// compares only the number of entries.
constexpr const char* kRejectionNames[] = {
    "None",     "TooShort",      "BadMagic",         "BadRequest",      "BadJoinRequest", "BadFlags",
    "BadFloat", "TrailingBytes", "UnknownEventType", "ServerEventType", "TooManyEvents",
};
static_assert(std::size(kRejectionNames) == static_cast<size_t>(PacketRejection::Count));

}  // namespace

const char* ToString(PacketRejection reason) {
  const auto index = static_cast<size_t>(reason);
  return index < std::size(kRejectionNames) ? kRejectionNames[index] : "Unknown";
}

void RejectionCounters::Add(PacketRejection reason) {
  const auto index = static_cast<size_t>(reason);
  // An out-of-range reason is ignored. None would land in slot 0, which Count can read but Total
  // and Summary skip.
  if (index < counts_.size()) ++counts_[index];
}

uint64_t RejectionCounters::Count(PacketRejection reason) const {
  const auto index = static_cast<size_t>(reason);
  return index < counts_.size() ? counts_[index] : 0;
}

uint64_t RejectionCounters::Total() const {
  uint64_t total = 0;
  for (size_t i = 1; i < counts_.size(); ++i) total += counts_[i];
  return total;
}

std::string RejectionCounters::Summary() const {
  std::string text;
  for (size_t i = 1; i < counts_.size(); ++i) {
    if (counts_[i] == 0) continue;
    // The separator goes before every entry but the first, as in "TooShort=3 BadMagic=1".
    if (!text.empty()) text += ' ';
    text += ToString(static_cast<PacketRejection>(i));
    text += '=';
    text += std::to_string(counts_[i]);
  }
  return text;
}

bool HelloPacket::disconnectRequest() const { return request == ClientState::RequestDisconnect; }

bool HelloPacket::restartHandshakeRequest() const { return request == ClientState::RequestRestartHandshake; }

const std::string* HelloPacket::Parameter(std::string_view key) const {
  // With duplicate keys the earliest pair wins. The result points into `parameters`, so changing
  // that vector can invalidate it.
  for (const auto& [k, v] : parameters) {
    if (k == key) return &v;
  }
  return nullptr;
}

PacketRejection ParseHello(std::span<const uint8_t> packet, HelloPacket& out) {
  out = HelloPacket{};
  PacketReader reader(packet);
  out.request = reader.ReadShort();
  uint8_t magic[4] = {};
  reader.ReadBytes(magic);
  if (reader.HasFailedReads()) return PacketRejection::TooShort;
  // The magic first: a stray datagram is far more likely than a client with a new request code.
  if (!std::equal(std::begin(magic), std::end(magic), std::begin(ClientState::ProtocolMagic))) {
    return PacketRejection::BadMagic;
  }
  if (out.request != 0 && !out.disconnectRequest() && !out.restartHandshakeRequest()) {
    return PacketRejection::BadRequest;
  }
  out.appVersion = reader.ReadUInt();
  out.joinRequest = reader.ReadByte();
  const uint32_t playerNumber = reader.ReadUInt();
  // The server half is sent only along with a player number.
  const uint32_t serverPart = playerNumber != 0 ? reader.ReadUInt() : 0;
  // The low half comes first on the wire. Widening before the shift keeps the high half: number 5
  // with server part 2 gives 0x200000005.
  out.playerID = (static_cast<uint64_t>(serverPart) << 32) | playerNumber;
  const uint8_t count = reader.ReadByte();
  if (reader.HasFailedReads()) return PacketRejection::TooShort;
  if (out.joinRequest > ClientState::JoinFlag_RequestReplay) return PacketRejection::BadJoinRequest;
  // At most 255 pairs of at most 255 bytes each: bounded by the count byte and the packet itself.
  out.parameters.reserve(count);
  for (int i = 0; i < count; ++i) {
    std::string key = VantrelSync::ReceiveString(reader);
    std::string value = VantrelSync::ReceiveString(reader);
    // Checked once per pair, so a count larger than the data stops at the first incomplete pair,
    // which is not stored.
    if (reader.HasFailedReads()) return PacketRejection::TooShort;
    out.parameters.emplace_back(std::move(key), std::move(value));
  }
  if (reader.GetBytesRead() != reader.Length()) return PacketRejection::TrailingBytes;
  return PacketRejection::None;
}

}  // namespace devserver
