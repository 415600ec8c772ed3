/*
 * Keeps the last number seen in each of 256 slots, indexed by number modulo 256.
 */
#include "platform/transport/ReplayWindow.h"

namespace engine::transport {

ReplayWindow::ReplayWindow() { seen_.fill(kEmpty); }

bool ReplayWindow::IsNew(uint32_t number) const {
  // Widened to 64 bits so the sum cannot wrap. With newest 1000, 744 is refused and 745 is still
  // looked up.
  if (newest_ != kEmpty && uint64_t{number} + kSize <= newest_) return false;
  return seen_[number % kSize] != number;
}

void ReplayWindow::Record(uint32_t number) {
  if (newest_ == kEmpty || number > newest_) newest_ = number;
  seen_[number % kSize] = number;
}

}  // namespace engine::transport
