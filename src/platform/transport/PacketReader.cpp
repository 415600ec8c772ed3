/*
 * Copies the next bytes out and advances; a read that does not fit zero-fills the destination,
 * counts a failure and consumes nothing.
 */
#include "platform/transport/PacketReader.h"

#include <algorithm>
#include <cstring>

void PacketReader::ReadBytes(std::span<uint8_t> destination) {
  if (destination.size() > data_.size() - position_) {
    ++failedReads_;
    std::fill(destination.begin(), destination.end(), uint8_t{0});
    return;
  }
  if (!destination.empty()) std::memcpy(destination.data(), data_.data() + position_, destination.size());
  position_ += destination.size();
}
