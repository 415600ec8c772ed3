/*
 * Feeds PredictPosRotScale short streams of numbered position, rotation and scale entries and
 * checks the rates it derives and the values it predicts between and beyond them. An entry opens
 * with NewFrame, followed by the setters for whichever parts are sent; the Predict calls then take
 * a server frame and an offset in seconds. The rates depend on static timing values in SceneState,
 * which the fixture sets before a test and resets after it. Tests driven by a case table assign a
 * fresh object per case, so no track carries over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "replication/PredictPosRotScale.h"
#include "replication/SceneState.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

// The velocity and scale rate figures below are worked out for this rate, 0.05 s per frame, so
// changing it means recomputing them.
constexpr float kRate = 20.0f;
constexpr float kInterframe = 1.0f / kRate;
// Where the client clock normally stands: three quarters of a server frame behind the newest data.
constexpr float kBehind = -0.75f * kInterframe;

class PredictPosRotScaleTest : public ::testing::Test {
 protected:
  // The statics are shared by the whole process, so leftovers are cleared first. Rate and frame
  // time are separate fields and must be set as a matching pair.
  PredictPosRotScaleTest() {
    SceneState::ResetStatics();
    SceneState::serverFrameRate = kRate;
    SceneState::interframeTime = kInterframe;
  }
  ~PredictPosRotScaleTest() override { SceneState::ResetStatics(); }

  // A full entry as the state packet writes it: position, unrotated, scale.
  void Entry(int32_t frame, Vector3 p, float scale = 1) {
    // Goes before the setters because it decides whether this entry starts a track or continues
    // one, and so whether rates may be derived.
    st.NewFrame(frame);
    st.NewPos(p.x, p.y, p.z);
    // With x, y and z at zero the rebuilt w is 1, the identity rotation.
    st.NewRot(0, 0, 0, PredictPosRotScale::kRebuildW, false);
    st.NewScale(scale);
  }

  // A turn of `degrees` about the vertical axis, sent as x, y, z with w rebuilt.
  void RotEntry(int32_t frame, float degrees) {
    // The rebuilt w takes the positive root, which matches this quaternion only while the half
    // angle has a non-negative cosine, so keep turns within 180 degrees.
    const Quaternion q = Quaternion::AngleAxis(degrees, Vector3::up());
    st.NewFrame(frame);
    st.NewRot(q.x, q.y, q.z, PredictPosRotScale::kRebuildW, false);
  }

  PredictPosRotScale st;
};

TEST_F(PredictPosRotScaleTest, VelocityFromConsecutiveEntriesInterpolatesBehindTheNewest) {
  struct Case {
    int32_t secondFrame;
    float expectedVel;
    float expectedX;  // evaluated 0.75 frame behind the second entry
  };
  const Case cases[] = {
      {11, 20.0f, 0.25f},   // one frame apart: 1 unit per 0.05 s
      {12, 10.0f, 0.625f},  // two frames apart: half the speed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondFrame);
    st = PredictPosRotScale{};
    Entry(10, {0, 0, 0});
    EXPECT_TRUE(st.firstFrame);
    EXPECT_EQ(st.vel, Vector3::zero());
    Entry(c.secondFrame, {1, 0, 0});
    EXPECT_FALSE(st.firstFrame);
    EXPECT_FLOAT_EQ(st.vel.x, c.expectedVel);
    // Works back from the newest entry: 1 + 20 * -0.0375 = 0.25 for adjacent frames, and 1 + 10 *
    // -0.0375 = 0.625 when they are two apart.
    const Vector3 p = st.PredictPosition(c.secondFrame, kBehind);
    EXPECT_FLOAT_EQ(p.x, c.expectedX);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
  }
}

TEST_F(PredictPosRotScaleTest, NewFrameStartsATrackAfterGapsReplacementOrOutOfOrder) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* what;
    int32_t previous;
    int32_t next;
    bool replaced;
    bool expectedFirst;
  };
  // A track continues only for a step of 1 to 25 frames. In the wrapping case a 32-bit difference
  // would come out as 1 and pass for the next frame, yet a new track is expected.
  const Case cases[] = {
      {"next frame", 100, 101, false, false},          {"25 frames later", 100, 125, false, false},
      {"26 frames later", 100, 126, false, true},      {"same frame again", 100, 100, false, true},
      {"older frame", 100, 99, false, true},           {"replaced", 100, 101, true, true},
      {"frame number wraps", kMax, kMin, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st = PredictPosRotScale{};
    // Two entries with different positions and scales leave non-zero rates, so the zero checks
    // below show that a new track clears them.
    Entry(c.previous - 1, {0, 0, 0}, 1);
    Entry(c.previous, {1, 0, 0}, 2);
    // Set after the entries, since NewFrame clears the flag.
    st.replaced = c.replaced;
    st.NewFrame(c.next);
    EXPECT_EQ(st.firstFrame, c.expectedFirst);
    EXPECT_EQ(st.currentFrame, c.next);
    EXPECT_FALSE(st.replaced);
    if (c.expectedFirst) {
      EXPECT_EQ(st.vel, Vector3::zero());
      EXPECT_EQ(st.scaleVel, 0.0f);
      EXPECT_EQ(st.ooSlerpTime, 0.0f);
    }
  }
}

TEST_F(PredictPosRotScaleTest, FirstEntryEverStartsATrack) {
  st.NewFrame(0);
  EXPECT_TRUE(st.firstFrame);
}

TEST_F(PredictPosRotScaleTest, RotationRebuildsTheLargestComponentInItsSlot) {
  // The three small components sent, in wire order, and the largest rebuilt from them.
  const float a = 0.1f, b = 0.2f, c = 0.3f;
  const float big = std::sqrt(1.0f - a * a - b * b - c * c);
  struct Case {
    int order;
    bool negate;
    Quaternion expected;
  };
  // The component displaced by the rebuilt one travels in w: order 0 puts a there, order 1 puts b
  // and order 2 puts c. Negation affects the rebuilt component alone.
  const Case cases[] = {
      {0, false, {big, b, c, a}}, {1, false, {a, big, c, b}}, {2, false, {a, b, big, c}},
      {3, false, {a, b, c, big}}, {3, true, {a, b, c, -big}}, {0, true, {-big, b, c, a}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "order " << k.order << " neg " << k.negate);
    st = PredictPosRotScale{};
    st.NewFrame(1);
    st.NewRot(a, b, c, k.order, k.negate);
    EXPECT_TRUE(st.rotB.Equals(k.expected)) << st.rotB.x << " " << st.rotB.y << " " << st.rotB.z << " " << st.rotB.w;
  }
}

TEST_F(PredictPosRotScaleTest, TurningObjectSlerpsBetweenAndBeyondItsSamples) {
  RotEntry(10, 0);
  RotEntry(11, 10);
  // The reciprocal of the time between samples: 1 / 0.05 s = 20.
  EXPECT_FLOAT_EQ(st.ooSlerpTime, kRate);
  struct Case {
    int32_t frame;
    float dt;
    float expectedDegrees;
  };
  const Case cases[] = {
      {11, kBehind, 2.5f},  // a quarter of the way from the older sample
      {11, 0, 10},          // exactly the newest sample
      {12, 0, 20},          // one frame without data: keeps turning
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedDegrees);
    // The slerp fraction is 1 at the newest sample: 0.75 frame earlier gives 0.25 of 10 degrees,
    // and one frame later gives 2, hence 20 degrees.
    const Quaternion q = st.PredictRotation(c.frame, c.dt);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), c.expectedDegrees, 0.02f);
  }
}

TEST_F(PredictPosRotScaleTest, RotationRateCountsTheFramesBetweenSamples) {
  RotEntry(10, 0);
  RotEntry(14, 10);
  // Four frames span 0.2 s, so the reciprocal is 5.
  EXPECT_FLOAT_EQ(st.ooSlerpTime, kRate / 4);
}

TEST_F(PredictPosRotScaleTest, UnchangedRotationIsHeldExactly) {
  struct Case {
    float degrees;
    bool turning;
  };
  // Dot products of about 0.99999996 and 0.99999848 either side of the 0.999999 limit.
  const Case cases[] = {{0, false}, {0.03f, false}, {0.2f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    st = PredictPosRotScale{};
    RotEntry(10, 0);
    RotEntry(11, c.degrees);
    // Zero marks a rotation that is held rather than turning.
    EXPECT_EQ(st.ooSlerpTime != 0, c.turning);
    if (!c.turning) {
      EXPECT_TRUE(st.PredictRotation(20, 0.3f).Equals(st.rotB));
    }
  }
}

TEST_F(PredictPosRotScaleTest, ScaleIsExtrapolatedAndLimited) {
  struct Case {
    const char* what;
    float first;
    float second;
    int32_t frame;
    float dt;
    float expected;
  };
  // Results stay within 0 to 16. NaN fails every ordered comparison, so a plain clamp could let it
  // through; an infinite sample can also become NaN, as an infinite rate times zero seconds does.
  const Case cases[] = {
      {"interpolated", 1, 2, 11, kBehind, 1.25f},
      {"negative shown as 0", 1, 0.5f, 12, 0, 0},  // 0.5 - 10/s * 0.1 s = -0.5
      {"growth capped", 1, 10, 12, 0, 16},         // 10 + 180/s * 0.05 s = 19
      {"NaN shown as 16", 1, std::numeric_limits<float>::quiet_NaN(), 11, 0, 16},
      {"infinite shown as 16", 1, std::numeric_limits<float>::infinity(), 11, 0, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st = PredictPosRotScale{};
    Entry(10, {0, 0, 0}, c.first);
    Entry(11, {0, 0, 0}, c.second);
    EXPECT_FLOAT_EQ(st.PredictScale(c.frame, c.dt), c.expected);
  }
}

TEST_F(PredictPosRotScaleTest, StopInterpolatingFreezesAndTheNextEntryJumps) {
  Entry(10, {0, 0, 0}, 1);
  Entry(11, {1, 0, 0}, 2);
  RotEntry(11, 30);
  st.StopInterpolating();
  EXPECT_TRUE(st.firstFrame);
  // The flag stays set until the next NewFrame, which then starts a track.
  EXPECT_TRUE(st.replaced);
  EXPECT_EQ(st.PredictPosition(15, 0.01f), Vector3(1, 0, 0));
  EXPECT_TRUE(st.PredictRotation(15, 0.01f).Equals(st.rotB));
  EXPECT_FLOAT_EQ(st.PredictScale(15, 0.01f), 2);

  // Replaced: even the very next frame derives no rates.
  Entry(12, {5, 0, 0}, 3);
  EXPECT_EQ(st.vel, Vector3::zero());
  EXPECT_EQ(st.scaleVel, 0.0f);
  // A rate taken across the jump would be (5 - 1) / 0.05 = 80 and would place the object at x = 2
  // here; without one it appears at 5 at once.
  EXPECT_EQ(st.PredictPosition(12, kBehind), Vector3(5, 0, 0));
}

}  // namespace
