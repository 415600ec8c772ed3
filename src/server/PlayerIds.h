#pragma once
// Player identities this server hands out: the server's IPv4 address in the high 32 bits, a player
// number in the low 32. A client that comes back with an id this server issued keeps it; anyone else
// (no id, another server's, or one already in use by a connected client) gets a new number.

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace devserver {

class PlayerIds {
 public:
  explicit PlayerIds(uint32_t serverAddress) : serverAddress_(serverAddress) {}

  // The id for a client that presented `presented` in its hello (0: none). Marks it in use.
  uint64_t Acquire(uint64_t presented);
  // The client left; its id may be presented again.
  void Release(uint64_t id);

  uint32_t serverAddress() const { return serverAddress_; }
  size_t inUse() const { return active_.size(); }
  // Acquire calls since the start: the players that joined, counting each return.
  uint64_t joins() const { return joins_; }

 private:
  uint64_t Make(uint32_t number) const { return (uint64_t{serverAddress_} << 32) | number; }

  uint32_t serverAddress_;
  uint32_t nextNumber_ = 1;
  uint64_t joins_ = 0;
  std::unordered_set<uint64_t> active_;
};

}  // namespace devserver
