/*
 * Drops what a client is known to hold and tracks its code format; forgetting clears just the
 * known bits, which is enough for Codes to return nullptr.
 */
#include "server/ClientEncodingState.h"

namespace devserver {

void ClientEncodingState::Forget(int16_t id) {
  if (InRange(id)) known_.reset(static_cast<size_t>(id));
}

void ClientEncodingState::Reset() { known_.reset(); }

bool ClientEncodingState::SameCodeFormat(uint8_t bitpackFlags, uint8_t encodingFlags) const {
  // Matches nothing until a format has been set.
  return hasFormat_ && bitpackFlags == bitpackFlags_ && encodingFlags == encodingFlags_;
}

void ClientEncodingState::SetCodeFormat(uint8_t bitpackFlags, uint8_t encodingFlags) {
  hasFormat_ = true;
  bitpackFlags_ = bitpackFlags;
  encodingFlags_ = encodingFlags;
}

}  // namespace devserver
