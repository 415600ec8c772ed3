#pragma once
// Chooses the objects a client sees in one state packet: never-cull objects and the client's avatar
// first, then the nearest to the client camera within its clip distance, at most allowedVisibleObjects.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/Vector3.h"
#include "server/ObjectEntryEncoder.h"

namespace devserver {

class VisibleObjectSelector {
 public:
  // Indices into `objects`, priority first (avatar, never-cull), then nearest first in steps of 1/256 of
  // the clip distance; the span is valid until the next call. Buffers are kept between calls.
  std::span<const uint32_t> Select(std::span<const ObjectSnapshot> objects, const engine::Vector3& camera,
                                   float clipDistance, int16_t avatarId, uint8_t allowedVisibleObjects);

  // Distance from the camera to the farthest chosen object (0 when none), from the last call.
  float farthest() const { return farthest_; }

 private:
  // Distances are ordered in steps of 1/DistanceSteps of the clip distance (a counting sort: no
  // comparisons); bucket 0 holds the priority objects.
  static constexpr size_t DistanceSteps = 256;
  struct Candidate {
    uint32_t index;
    uint32_t bucket;
    float distanceSq;
  };
  std::vector<Candidate> candidates_;
  std::vector<uint32_t> ordered_;
  std::array<uint32_t, DistanceSteps + 2> bucketStarts_{};
  std::vector<uint32_t> chosen_;
  float farthest_ = 0;
};

}  // namespace devserver
