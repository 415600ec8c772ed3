/*
 * Orders the objects with a counting sort. One pass filters them and counts each distance bucket,
 * the next turns the counts into start offsets, and a third places the candidates in order, so
 * that the first ones can be copied out as the result. The returned span points into the
 * selector's own storage.
 */
#include "server/VisibleObjectSelector.h"

#include <algorithm>
#include <cmath>

namespace devserver {

std::span<const uint32_t> VisibleObjectSelector::Select(std::span<const ObjectSnapshot> objects,
                                                        const engine::Vector3& camera, float clipDistance,
                                                        int16_t avatarId, uint8_t allowedVisibleObjects) {
  candidates_.clear();
  chosen_.clear();
  bucketStarts_.fill(0);
  farthest_ = 0;
  const float clipSq = clipDistance * clipDistance;
  const float stepsPerUnit = clipDistance > 0 ? static_cast<float>(DistanceSteps) / clipDistance : 0.0f;
  for (size_t i = 0; i < objects.size(); ++i) {
    const ObjectSnapshot& o = objects[i];
    const engine::Vector3 d = o.position - camera;
    const float distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
    // NaN positions cannot be ordered (nor placed by the client).
    if (!std::isfinite(distanceSq)) continue;
    const bool priority = o.id == avatarId || o.neverCull;
    // The negated form also drops everything but priority objects when the clip distance is NaN.
    if (!priority && !(distanceSq <= clipSq)) continue;
    // With a clip distance of 100, an object 50 away gets step 128 and bucket 129. The cap keeps
    // the clip edge in the last bucket, 257.
    const auto step = static_cast<uint32_t>(std::min(std::sqrt(distanceSq) * stepsPerUnit, float{DistanceSteps}));
    const uint32_t bucket = priority ? 0 : 1 + step;
    candidates_.push_back({static_cast<uint32_t>(i), bucket, distanceSq});
    ++bucketStarts_[bucket];
  }
  uint32_t start = 0;
  // Counts 2, 0, 3 become starts 0, 2, 2.
  for (uint32_t& b : bucketStarts_) {
    const uint32_t n = b;
    b = start;
    start += n;
  }
  ordered_.resize(candidates_.size());
  for (const Candidate& c : candidates_)
    ordered_[bucketStarts_[c.bucket]++] = static_cast<uint32_t>(&c - candidates_.data());

  // The limit binds priority objects too.
  const size_t count = std::min(candidates_.size(), static_cast<size_t>(allowedVisibleObjects));
  float farthestSq = 0;
  for (size_t k = 0; k < count; ++k) {
    const Candidate& c = candidates_[ordered_[k]];
    chosen_.push_back(c.index);
    farthestSq = std::max(farthestSq, c.distanceSq);
  }
  farthest_ = std::sqrt(farthestSq);
  return chosen_;
}

}  // namespace devserver
