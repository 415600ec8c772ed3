#include "server/PlayerIds.h"

namespace devserver {

uint64_t PlayerIds::Acquire(uint64_t presented) {
  ++joins_;
  const auto number = static_cast<uint32_t>(presented & 0xFFFFFFFFu);
  const auto issuer = static_cast<uint32_t>(presented >> 32);
  if (number != 0 && issuer == serverAddress_ && !active_.contains(presented)) {
    // An id from an earlier run of this server: later new ids must not collide with it.
    if (number >= nextNumber_ && number != 0xFFFFFFFFu) nextNumber_ = number + 1;
    active_.insert(presented);
    return presented;
  }
  uint64_t id = 0;
  do {
    id = Make(nextNumber_);
    nextNumber_ = nextNumber_ == 0xFFFFFFFFu ? 1 : nextNumber_ + 1;
  } while (active_.contains(id));
  active_.insert(id);
  return id;
}

void PlayerIds::Release(uint64_t id) { active_.erase(id); }

}  // namespace devserver
