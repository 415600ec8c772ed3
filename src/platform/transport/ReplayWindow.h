#pragma once
// Remembers which packet numbers of a session arrived, so a packet seen before (a replay, or a copy the
// network duplicated) is dropped before it can do anything twice.

#include <array>
#include <cstdint>

namespace engine::transport {

class ReplayWindow {
 public:
  // Packets this far behind the newest are refused even if never seen: reordering on real paths stays
  // well within a few hundred packets, and the table stays small.
  static constexpr uint32_t kSize = 256;

  ReplayWindow();
  // False for a number already recorded or too old to tell.
  bool IsNew(uint32_t number) const;
  void Record(uint32_t number);

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  uint64_t newest_ = kEmpty;
  std::array<uint64_t, kSize> seen_{};
};

}  // namespace engine::transport
