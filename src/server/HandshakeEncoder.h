#pragma once
// The server's side of the handshake: the messages of stages 0-5 in batches, and the one-byte packets of
// the terminal stages 7-12. Each batch message is the stage byte, uint16 remaining (items not sent
// before this batch), uint16 count, then the items; the client completes a stage on the batch whose
// remaining equals its count.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "events/SceneEvent.h"
#include "replication/HandshakeStage.h"

namespace devserver {

struct HandshakeContent {
  std::vector<int32_t> movingNameHashes, stationaryNameHashes;  // id order
  std::vector<std::vector<uint8_t>> persistentEvents;           // serialized records, in order
  std::vector<uint8_t> avatarEvent;                             // one record
  std::vector<std::vector<uint8_t>> lastAnimations, nicknames;  // records
};

// The transport's largest message: every batch stays within it.
inline constexpr size_t HandshakeMaxMessageBytes = 1400;
// Stage byte, remaining and count.
inline constexpr size_t HandshakeBatchHeaderBytes = 5;
// Ids 0..4094 are moving objects and 4095..8190 stationary ones.
inline constexpr size_t MaxMovingObjects = 4095;
inline constexpr size_t MaxStationaryObjects = 4096;

// The messages of stage 0-5, in sending order: at most batchSize items each (at least 1) and within
// HandshakeMaxMessageBytes, except that a record too large for any batch goes alone in its own message
// (the handshake pipeline fragments it). An empty stage is one batch of (0, 0); the avatar stage is one
// message of the stage byte and the avatar record. Returns nothing, with an error log, for a stage
// outside 0-5, more items than the stage can number, or an empty avatar record.
std::vector<std::vector<uint8_t>> EncodeStage(HandshakeStage stage, const HandshakeContent& content, int batchSize);

// The one byte of a terminal stage 7-12; nothing, with an error log, for any other stage.
std::vector<uint8_t> EncodeTerminalStage(HandshakeStage stage);

// One event record as the event's Send writes it: type byte, then the body. Nothing, with an error log,
// when Send writes more than GetDataSize says.
std::vector<uint8_t> SerializeEvent(const VantrelSync::SceneEvent& event);

}  // namespace devserver
