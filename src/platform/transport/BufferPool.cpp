/*
 * Keeps spare byte vectors as a stack: the one given back last goes out first, cleared but with
 * its capacity kept.
 */
#include "platform/transport/BufferPool.h"

#include <utility>

namespace engine::transport {

std::vector<uint8_t> BufferPool::Take() {
  if (spare_.empty()) return {};
  std::vector<uint8_t> buffer = std::move(spare_.back());
  spare_.pop_back();
  buffer.clear();
  return buffer;
}

void BufferPool::Give(std::vector<uint8_t> buffer) {
  if (buffer.capacity() == 0 || spare_.size() >= kMaxSpare) return;
  spare_.push_back(std::move(buffer));
}

}  // namespace engine::transport
