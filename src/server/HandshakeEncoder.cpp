#include "server/HandshakeEncoder.h"

#include <algorithm>
#include <limits>
#include <span>
#include <string>

#include "events/EventType.h"
#include "platform/services/Debug.h"
#include "platform/transport/LittleEndian.h"
#include "platform/transport/PacketWriter.h"

namespace devserver {

namespace {

constexpr size_t kHashBytes = sizeof(int32_t);
// The batch header numbers items with 16 bits.
constexpr size_t kMaxStageItems = std::numeric_limits<uint16_t>::max();

void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Narrowing remaining to 16 bits loses nothing only because HashBatches and EventBatches cap the
// item count before any header is built.
std::vector<uint8_t> BatchHeader(HandshakeStage stage, size_t remaining) {
  std::vector<uint8_t> message;
  message.reserve(HandshakeMaxMessageBytes);
  message.push_back(static_cast<uint8_t>(stage));
  AppendU16(message, static_cast<uint16_t>(remaining));
  AppendU16(message, 0);  // count, patched when the batch is closed
  return message;
}

// Offsets 3 and 4 come after the stage byte and the two bytes of remaining, so they must follow
// any change to BatchHeader's layout.
void SetCount(std::vector<uint8_t>& message, size_t count) {
  message[3] = static_cast<uint8_t>(count & 0xFF);
  message[4] = static_cast<uint8_t>(count >> 8);
}

// Cuts `count` items into batches. itemBytes(i) is the size of item i, append(message, i) writes it.
template <class SizeOf, class Append>
std::vector<std::vector<uint8_t>> Batches(HandshakeStage stage, size_t count, size_t batchSize, SizeOf itemBytes,
                                          Append append) {
  std::vector<std::vector<uint8_t>> messages;
  size_t next = 0;
  // The body runs once even for zero items, so the client still gets a batch that completes the
  // stage. With 3 small items and batchSize 2, the headers say remaining 3, count 2, then
  // remaining 1, count 1.
  do {
    std::vector<uint8_t> message = BatchHeader(stage, count - next);
    size_t inBatch = 0;
    while (next < count && inBatch < batchSize) {
      const size_t bytes = itemBytes(next);
      // The first item always goes in, so a record larger than any batch still goes out, alone.
      if (inBatch > 0 && message.size() + bytes > HandshakeMaxMessageBytes) break;
      // A 1396-byte record makes 1401 bytes with the header, one over the limit. It is appended
      // anyway, and the size check above then closes the batch before another item can join it.
      if (inBatch == 0 && HandshakeBatchHeaderBytes + bytes > HandshakeMaxMessageBytes) {
        engine::Debug::LogWarning("Handshake: " + HandshakeStageName(stage) + " record " + std::to_string(next) +
                                  " of " + std::to_string(bytes) + " bytes exceeds one message; sent alone");
      }
      append(message, next);
      ++next;
      ++inBatch;
    }
    SetCount(message, inBatch);
    messages.push_back(std::move(message));
  } while (next < count);
  return messages;
}

std::vector<std::vector<uint8_t>> HashBatches(HandshakeStage stage, const std::vector<int32_t>& hashes, size_t limit,
                                              size_t batchSize) {
  if (hashes.size() > limit) {
    engine::Debug::LogError("Handshake: " + HandshakeStageName(stage) + " has " + std::to_string(hashes.size()) +
                            " objects, more than the " + std::to_string(limit) + " ids it can give");
    return {};
  }
  // Size can close a hash batch before batchSize does: 348 hashes make 5 + 348 * 4 = 1397 bytes,
  // and one more would make 1401.
  return Batches(
      stage, hashes.size(), batchSize, [](size_t) { return kHashBytes; },
      [&hashes](std::vector<uint8_t>& message, size_t i) {
        uint8_t bytes[kHashBytes];
        little_endian::Store(bytes, hashes[i]);
        message.insert(message.end(), std::begin(bytes), std::end(bytes));
      });
}

std::vector<std::vector<uint8_t>> EventBatches(HandshakeStage stage, const std::vector<std::vector<uint8_t>>& records,
                                               size_t batchSize) {
  if (records.size() > kMaxStageItems) {
    engine::Debug::LogError("Handshake: " + HandshakeStageName(stage) + " has " + std::to_string(records.size()) +
                            " events, more than a batch header can count");
    return {};
  }
  return Batches(
      stage, records.size(), batchSize, [&records](size_t i) { return records[i].size(); },
      [&records](std::vector<uint8_t>& message, size_t i) {
        message.insert(message.end(), records[i].begin(), records[i].end());
      });
}

}  // namespace

std::vector<std::vector<uint8_t>> EncodeStage(HandshakeStage stage, const HandshakeContent& content, int batchSize) {
  const size_t perBatch = static_cast<size_t>(std::max(batchSize, 1));
  switch (stage) {
    case HandshakeStage::MovingObjectList:
      return HashBatches(stage, content.movingNameHashes, MaxMovingObjects, perBatch);
    case HandshakeStage::StationaryObjectList:
      return HashBatches(stage, content.stationaryNameHashes, MaxStationaryObjects, perBatch);
    case HandshakeStage::PersistentEvents: return EventBatches(stage, content.persistentEvents, perBatch);
    case HandshakeStage::Avatar: {
      // The client reads the type byte first and takes nothing but an avatar record here.
      if (content.avatarEvent.empty() ||
          content.avatarEvent.front() != static_cast<uint8_t>(VantrelSync::EventType::Avatar)) {
        engine::Debug::LogError("Handshake: the avatar stage needs an avatar event record");
        return {};
      }
      std::vector<uint8_t> message;
      message.reserve(1 + content.avatarEvent.size());
      message.push_back(static_cast<uint8_t>(stage));
      message.insert(message.end(), content.avatarEvent.begin(), content.avatarEvent.end());
      return {std::move(message)};
    }
    case HandshakeStage::LastAnimations: return EventBatches(stage, content.lastAnimations, perBatch);
    case HandshakeStage::Nicknames: return EventBatches(stage, content.nicknames, perBatch);
    default:
      engine::Debug::LogError("EncodeStage: " + HandshakeStageName(stage) + " is not a handshake data stage");
      return {};
  }
}

std::vector<uint8_t> EncodeTerminalStage(HandshakeStage stage) {
  // The range test relies on the order of the enumerators: a stage inserted between these two
  // would be accepted as terminal.
  if (stage < HandshakeStage::ConnectionRefused_BadHeader || stage > HandshakeStage::ServerDisconnected_Kicked) {
    engine::Debug::LogError("EncodeTerminalStage: " + HandshakeStageName(stage) + " is not a terminal stage");
    return {};
  }
  return {static_cast<uint8_t>(stage)};
}

std::vector<uint8_t> SerializeEvent(const VantrelSync::SceneEvent& event) {
  // The buffer gets its full size before the writer is made, because the writer works on a span of
  // it and a reallocation during Send would leave that span dangling. A negative GetDataSize
  // counts as 0.
  std::vector<uint8_t> record(static_cast<size_t>(std::max(event.GetDataSize(), 0)));
  PacketWriter writer{std::span<uint8_t>(record)};
  event.Send(writer);
  if (writer.HasFailedWrites()) {
    engine::Debug::LogError("SerializeEvent: " + VantrelSync::EventTypeName(event.type) +
                            " writes more than its GetDataSize of " + std::to_string(record.size()));
    return {};
  }
  // Drops the unused tail when Send writes less than announced: with a size of 40 and 32 bytes
  // written, the record ends at 32, so no padding is sent as event data.
  record.resize(writer.Length());
  return record;
}

}  // namespace devserver
