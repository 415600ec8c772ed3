#pragma once
// Bounded writer of one outgoing message; multi-byte values are little-endian. A write that does not fit
// writes nothing, returns false and is counted; later, smaller writes may still fit.
//
// Over a transport send buffer: PacketWriter writer(buffer.data); ... buffer.length = writer.Length();

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/transport/LittleEndian.h"

class PacketWriter {
 public:
  // The empty writer: no room, every write fails.
  PacketWriter() = default;
  explicit PacketWriter(std::span<uint8_t> buffer) : buffer_(buffer) {}

  bool WriteByte(uint8_t value) { return Write(value); }
  bool WriteShort(int16_t value) { return Write(value); }
  bool WriteUShort(uint16_t value) { return Write(value); }
  bool WriteInt(int32_t value) { return Write(value); }
  bool WriteUInt(uint32_t value) { return Write(value); }
  // Raw bit copy of an IEEE 754 single.
  bool WriteFloat(float value) { return Write(std::bit_cast<uint32_t>(value)); }
  // All of `bytes` or nothing.
  bool WriteBytes(std::span<const uint8_t> bytes);

  size_t Length() const { return length_; }
  size_t Capacity() const { return buffer_.size(); }
  bool HasFailedWrites() const { return failedWrites_ != 0; }
  int FailedWriteCount() const { return failedWrites_; }
  // What has been written so far.
  std::span<const uint8_t> Written() const { return buffer_.first(length_); }

 private:
  template <class T>
  bool Write(T value) {
    if (sizeof(T) > buffer_.size() - length_) {
      ++failedWrites_;
      return false;
    }
    little_endian::Store(buffer_.data() + length_, value);
    length_ += sizeof(T);
    return true;
  }

  std::span<uint8_t> buffer_;
  size_t length_ = 0;
  int failedWrites_ = 0;
};
