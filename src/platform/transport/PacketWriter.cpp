/*
 * Appends raw bytes whole or not at all; length_ never exceeds the buffer, so the subtraction
 * cannot wrap.
 */
#include "platform/transport/PacketWriter.h"

#include <cstring>

bool PacketWriter::WriteBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() > buffer_.size() - length_) {
    ++failedWrites_;
    return false;
  }
  if (!bytes.empty()) std::memcpy(buffer_.data() + length_, bytes.data(), bytes.size());
  length_ += bytes.size();
  return true;
}
