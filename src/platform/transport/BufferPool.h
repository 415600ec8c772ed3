#pragma once
// Byte buffers handed back after use and given out again, so that a steady stream of messages (the game
// sends and receives every frame) costs no allocations once the pool has warmed up. Single-threaded,
// like the driver that owns it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::transport {

class BufferPool {
 public:
  // Spare buffers kept at most: the messages of a busy frame; a larger burst's extra buffers are freed.
  static constexpr size_t kMaxSpare = 256;

  // An empty buffer, with whatever capacity it had when it was given back.
  std::vector<uint8_t> Take();
  void Give(std::vector<uint8_t> buffer);

 private:
  std::vector<std::vector<uint8_t>> spare_;
};

}  // namespace engine::transport
