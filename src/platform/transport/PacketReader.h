#pragma once
// Bounded reader over one received message; multi-byte values are little-endian. A read that would go
// past the end consumes nothing, yields zero and is counted, so decoders read a whole record and check
// HasFailedReads once instead of checking every field.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/transport/LittleEndian.h"

class PacketReader {
 public:
  // The empty reader: refers to no message, every read fails.
  PacketReader() = default;
  explicit PacketReader(std::span<const uint8_t> message) : data_(message), created_(true) {}

  uint8_t ReadByte() { return Read<uint8_t>(); }
  int16_t ReadShort() { return Read<int16_t>(); }
  uint16_t ReadUShort() { return Read<uint16_t>(); }
  int32_t ReadInt() { return Read<int32_t>(); }
  uint32_t ReadUInt() { return Read<uint32_t>(); }
  // Raw bit copy of an IEEE 754 single.
  float ReadFloat() { return std::bit_cast<float>(Read<uint32_t>()); }
  // Fills all of `destination`, or zero-fills it when the message has fewer bytes left.
  void ReadBytes(std::span<uint8_t> destination);

  size_t GetBytesRead() const { return position_; }
  size_t Length() const { return data_.size(); }
  bool HasFailedReads() const { return failedReads_ != 0; }
  int FailedReadCount() const { return failedReads_; }
  bool IsCreated() const { return created_; }

 private:
  template <class T>
  T Read() {
    if (sizeof(T) > data_.size() - position_) {
      ++failedReads_;
      return T{};
    }
    const T value = little_endian::Load<T>(data_.data() + position_);
    position_ += sizeof(T);
    return value;
  }

  std::span<const uint8_t> data_;
  size_t position_ = 0;
  int failedReads_ = 0;
  bool created_ = false;
};
