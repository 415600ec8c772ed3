#pragma once
// Splits a message larger than one packet into fragments and puts them back together, for one pipeline
// of one connection. Over an ordered path (a reliable stage below, or a stream) fragments must come in
// order; over a datagram path they may come in any order, twice, or never.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/transport/PacketFormat.h"

namespace engine::transport {

class FragmentationStage {
 public:
  // The fragment index and count are one byte each.
  static constexpr size_t kMaxFragments = 255;
  // Messages being reassembled at once on an unordered path: enough for a burst overtaken by a delayed
  // one. Beyond it the oldest incomplete message is given up, its missing fragments most likely lost.
  static constexpr size_t kReassemblySlots = 16;
  // An incomplete message this many message ids behind the newest is dropped, so that message ids,
  // which wrap, never meet a stale reassembly of the same id.
  static constexpr int kStaleMessages = 256;

  FragmentationStage(size_t capacity, bool ordered);

  // Fragment bodies (header and piece) for `message`, each at most `fragmentRoom` bytes of piece; the
  // caller has checked the size against capacity() and kMaxFragments.
  std::vector<std::vector<uint8_t>> Split(std::span<const uint8_t> message, size_t fragmentRoom);
  static size_t FragmentCount(size_t length, size_t fragmentRoom);
  size_t capacity() const { return capacity_; }

  enum class Result { Incomplete, Complete, Malformed, Broken };
  // Takes one fragment body. Complete: `message` holds the whole message. Malformed: too short to read.
  // Broken: fragments that contradict each other or exceed the capacity.
  Result OnFragment(std::span<const uint8_t> body, std::vector<uint8_t>& message);

 private:
  struct Reassembly {
    bool used = false;
    uint16_t messageId = 0;
    uint8_t count = 0;
    uint8_t received = 0;
    size_t bytes = 0;
    uint64_t age = 0;
    std::vector<std::vector<uint8_t>> pieces;
    std::vector<bool> have;
  };

  Reassembly* SlotFor(uint16_t messageId);
  Result Add(Reassembly& slot, const FragmentHeader& header, std::span<const uint8_t> piece,
             std::vector<uint8_t>& message);

  size_t capacity_;
  bool ordered_;
  uint16_t nextMessageId_ = 0;
  bool seenAny_ = false;
  uint16_t newestReceived_ = 0;
  uint64_t clock_ = 0;
  std::vector<Reassembly> slots_;
};

}  // namespace engine::transport
