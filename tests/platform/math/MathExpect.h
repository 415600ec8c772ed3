/*
 * Compares vectors, quaternions and matrices component by component and returns a gtest
 * AssertionResult, so a test wraps the call in EXPECT_TRUE and still gets both values in its
 * failure message. The tolerance is an absolute difference per component, not a relative one, so
 * callers with large or tiny values pass their own or compare in another way. The functions are
 * inline because several test sources include this header.
 */
#pragma once
// Tolerant comparisons for the math tests; failures print the engine's text forms.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/MathFormat.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace math_test {

// Single-precision results of a few chained operations stay well within this.
constexpr float kTolerance = 1e-4f;

inline ::testing::AssertionResult Near(const engine::Vector3& actual, const engine::Vector3& expected,
                                       float tolerance = kTolerance) {
  // Any comparison with NaN is false, so a NaN component falls through to the failure below.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  // Six decimals are printed because the default two would show values that differ by 0.001 as
  // equal.
  return ::testing::AssertionFailure() << engine::ToString(actual, "F6") << " is not "
                                       << engine::ToString(expected, "F6");
}

// Same rotation, component by component: q and -q both count.
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& actual, const engine::Quaternion& expected,
                                               float tolerance = kTolerance) {
  // One sign must fit all four components at once; choosing it per component would accept
  // different rotations.
  const auto within = [&](float sign) {
    return std::fabs(actual.x - sign * expected.x) <= tolerance &&
           std::fabs(actual.y - sign * expected.y) <= tolerance &&
           std::fabs(actual.z - sign * expected.z) <= tolerance && std::fabs(actual.w - sign * expected.w) <= tolerance;
  };
  if (within(1.0f) || within(-1.0f)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << engine::ToString(actual) << " is not the rotation "
                                       << engine::ToString(expected);
}

inline ::testing::AssertionResult Near(const engine::Matrix4x4& actual, const engine::Matrix4x4& expected,
                                       float tolerance = kTolerance) {
  for (int i = 0; i < 16; ++i) {
    // The negated test matters: a NaN difference makes <= false and so counts as a mismatch,
    // whereas a plain > would let it pass.
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
      return ::testing::AssertionFailure() << "element " << i << " differs:\n"
                                           << engine::ToString(actual) << "is not\n"
                                           << engine::ToString(expected);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace math_test
