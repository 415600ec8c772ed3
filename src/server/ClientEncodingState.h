#pragma once
// What one client holds for delta compression: per moving id the codes it last received from us (its
// LastReceived record) and whether it has them at all. Sized once for every 12-bit id, so it stays bounded
// whatever ids a world uses.

#include <array>
#include <bitset>
#include <cstdint>

#include "replication/LastReceived.h"

namespace devserver {

class ClientEncodingState {
 public:
  // Ids 0..4094; 4095 is the id word's end marker range and never an object.
  static constexpr size_t MaxIds = 4095;

  // The client's codes for `id`, or nullptr when it has none we can build on. Inline: once per entry.
  const LastReceived* Codes(int16_t id) const {
    return InRange(id) && known_.test(static_cast<size_t>(id)) ? &codes_[static_cast<size_t>(id)] : nullptr;
  }
  // Records what the client stores after decoding our entry for `id`.
  void Store(int16_t id, const LastReceived& codes) {
    if (!InRange(id)) return;
    codes_[static_cast<size_t>(id)] = codes;
    known_.set(static_cast<size_t>(id));
  }
  // The next entry of `id` carries full values (first sight again, identity replaced).
  void Forget(int16_t id);
  // Every id starts over: a refresh request, a handshake restart, or a change of code widths.
  void Reset();

  // The flag bytes of the last packet whose entries these codes belong to; deltas only build on codes of
  // the same widths and forms.
  bool SameCodeFormat(uint8_t bitpackFlags, uint8_t encodingFlags) const;
  void SetCodeFormat(uint8_t bitpackFlags, uint8_t encodingFlags);

 private:
  static bool InRange(int16_t id) { return id >= 0 && static_cast<size_t>(id) < MaxIds; }

  std::array<LastReceived, MaxIds> codes_{};
  std::bitset<MaxIds> known_;
  bool hasFormat_ = false;
  uint8_t bitpackFlags_ = 0;
  uint8_t encodingFlags_ = 0;
};

}  // namespace devserver
