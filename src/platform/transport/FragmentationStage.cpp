/*
 * Cuts a message into numbered fragments that share a message id, and gathers incoming fragments
 * until the whole message can be joined. OnFragment checks the header, picks a reassembly slot
 * according to the kind of path, and leaves storing and joining to Add. An ordered path has one
 * slot and demands exactly the next fragment, while an unordered one has several and tolerates
 * gaps, copies and interleaved messages.
 */
#include "platform/transport/FragmentationStage.h"

#include <algorithm>

namespace engine::transport {

FragmentationStage::FragmentationStage(size_t capacity, bool ordered)
    : capacity_(capacity), ordered_(ordered), slots_(ordered ? 1 : kReassemblySlots) {}

// Rounds up: 2500 bytes with room for 1000 give (2500 + 999) / 1000 = 3. An empty message still
// takes one fragment, and zero room yields 256, one above the limit, so that a check against
// kMaxFragments refuses it.
size_t FragmentationStage::FragmentCount(size_t length, size_t fragmentRoom) {
  if (length == 0) return 1;
  return fragmentRoom == 0 ? kMaxFragments + 1 : (length + fragmentRoom - 1) / fragmentRoom;
}

std::vector<std::vector<uint8_t>> FragmentationStage::Split(std::span<const uint8_t> message, size_t fragmentRoom) {
  const size_t count = FragmentCount(message.size(), fragmentRoom);
  const uint16_t messageId = nextMessageId_++;
  std::vector<std::vector<uint8_t>> bodies(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t begin = i * fragmentRoom;
    const size_t end = std::min(message.size(), begin + fragmentRoom);
    auto& body = bodies[i];
    body.reserve(kFragmentHeaderSize + end - begin);
    PutFragmentHeader(body, {messageId, static_cast<uint8_t>(i), static_cast<uint8_t>(count)});
    body.insert(body.end(), message.begin() + static_cast<std::ptrdiff_t>(begin),
                message.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return bodies;
}

FragmentationStage::Reassembly* FragmentationStage::SlotFor(uint16_t messageId) {
  for (auto& slot : slots_) {
    if (slot.used && slot.messageId == messageId) return &slot;
  }
  // A free slot sorts before a used one, and among used ones the lowest age, the earliest started,
  // comes first. With all 16 taken, the reassembly begun first is therefore discarded.
  auto oldest = std::min_element(slots_.begin(), slots_.end(), [](const Reassembly& a, const Reassembly& b) {
    return a.used != b.used ? !a.used : a.age < b.age;
  });
  *oldest = Reassembly{};
  return &*oldest;
}

FragmentationStage::Result FragmentationStage::OnFragment(std::span<const uint8_t> body,
                                                          std::vector<uint8_t>& message) {
  const auto header = GetFragmentHeader(body);
  if (!header) return Result::Malformed;
  if (header->count == 0 || header->index >= header->count) return Result::Broken;
  const auto piece = body.subspan(kFragmentHeaderSize);
  if (ordered_) {
    Reassembly& slot = slots_.front();
    // In order: a message starts with fragment 0 and its fragments follow one by one.
    if (!slot.used ? header->index != 0 : header->messageId != slot.messageId || header->index != slot.received) {
      return Result::Broken;
    }
    return Add(slot, *header, piece, message);
  }
  // The signed 16-bit difference keeps the order across the wrap: id 2 after 65534 gives 4, so it
  // counts as newer.
  const auto ahead = static_cast<int16_t>(static_cast<uint16_t>(header->messageId - newestReceived_));
  if (!seenAny_ || ahead > 0) newestReceived_ = header->messageId;
  seenAny_ = true;
  for (auto& slot : slots_) {
    const auto behind = static_cast<int16_t>(static_cast<uint16_t>(newestReceived_ - slot.messageId));
    if (slot.used && behind > kStaleMessages) slot = Reassembly{};
  }
  return Add(*SlotFor(header->messageId), *header, piece, message);
}

FragmentationStage::Result FragmentationStage::Add(Reassembly& slot, const FragmentHeader& header,
                                                   std::span<const uint8_t> piece, std::vector<uint8_t>& message) {
  if (!slot.used) {
    slot.used = true;
    slot.messageId = header.messageId;
    slot.count = header.count;
    slot.age = clock_++;
    slot.pieces.assign(header.count, {});
    slot.have.assign(header.count, false);
  }
  if (header.count != slot.count) return Result::Broken;
  if (slot.have[header.index]) return Result::Incomplete;  // a copy; the first one counts
  if (slot.bytes + piece.size() > capacity_) return Result::Broken;
  slot.have[header.index] = true;
  slot.pieces[header.index].assign(piece.begin(), piece.end());
  slot.bytes += piece.size();
  if (++slot.received < slot.count) return Result::Incomplete;
  message.clear();
  message.reserve(slot.bytes);
  for (const auto& part : slot.pieces) message.insert(message.end(), part.begin(), part.end());
  // Emptying the slot frees the buffered pieces and lets an ordered path accept fragment 0 of the
  // next message.
  slot = Reassembly{};
  return Result::Complete;
}

}  // namespace engine::transport
