// Rotations in the engine's left-handed, y-up space: Euler order, rotating vectors, look and from-to
// rotations, interpolation and inverses.

#include <gtest/gtest.h>

#include <cmath>

#include "MathExpect.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"

using engine::Quaternion;
using engine::Vector3;
using math_test::Near;
using math_test::SameRotation;

namespace {

// A rotation, a vector and where the vector should end up.
struct RotateCase {
  const char* name;
  Quaternion rotation;
  Vector3 input;
  Vector3 expected;
};

TEST(QuaternionTest, RotatesVectorsTheLeftHandedWay) {
  // Quarter turns move one axis exactly onto another, so a wrong sign or a wrong order gives a
  // clearly different axis. Positive yaw turns forward to the right, positive pitch turns forward
  // down and positive roll turns right up. The last three cases combine two angles in such a way
  // that applying them in another order would give another result.
  const RotateCase cases[] = {
      {"yaw turns forward to the right", Quaternion::Euler(0, 90, 0), Vector3::forward(), Vector3::right()},
      {"yaw turns right to the back", Quaternion::Euler(0, 90, 0), Vector3::right(), Vector3::back()},
      {"pitch turns forward down", Quaternion::Euler(90, 0, 0), Vector3::forward(), Vector3::down()},
      {"roll turns right up", Quaternion::Euler(0, 0, 90), Vector3::right(), Vector3::up()},
      {"axis-angle about up", Quaternion::AngleAxis(90, Vector3::up()), Vector3::forward(), Vector3::right()},
      {"axis need not be unit", Quaternion::AngleAxis(-90, {3, 0, 0}), Vector3::forward(), Vector3::up()},
      {"zero axis is no rotation", Quaternion::AngleAxis(90, Vector3::zero()), Vector3::forward(), Vector3::forward()},
      {"half turn about up", Quaternion::Euler(0, 180, 0), {1, 2, 3}, {-1, 2, -3}},
      // Z, then X, then Y: pitching forward down first makes the yaw irrelevant.
      {"pitch applies before yaw", Quaternion::Euler(90, 90, 0), Vector3::forward(), Vector3::down()},
      // Roll takes up to the left, then yaw takes left to forward.
      {"roll applies before yaw", Quaternion::Euler(0, 90, 90), Vector3::up(), Vector3::forward()},
      // Roll takes up to the left, which pitch leaves alone.
      {"roll applies before pitch", Quaternion::Euler(90, 0, 90), Vector3::up(), Vector3::left()},
  };
  for (const RotateCase& c : cases) {
    EXPECT_TRUE(Near(c.rotation * c.input, c.expected)) << c.name;
  }
}

TEST(QuaternionTest, EulerIsYawTimesPitchTimesRollAndProductsCompose) {
  // The angles include negative ones, a yaw beyond 90 degrees and a roll beyond 180, so the
  // composition is not tested only where the angles are small.
  const Vector3 angles[] = {{10, 20, 30}, {-45, 170, 5}, {80, -100, 260}, {0, 0, 0}};
  for (const Vector3& e : angles) {
    const Quaternion yaw = Quaternion::AngleAxis(e.y, Vector3::up());
    const Quaternion pitch = Quaternion::AngleAxis(e.x, Vector3::right());
    const Quaternion roll = Quaternion::AngleAxis(e.z, Vector3::forward());
    const Quaternion q = Quaternion::Euler(e);
    // Compared as a rotation because the two ways of building it may differ in the overall sign.
    EXPECT_TRUE(SameRotation(q, yaw * pitch * roll)) << engine::ToString(e);
    // a * b applies b first.
    const Vector3 v{0.3f, -1.2f, 2.0f};
    // The same order is checked on a vector, step by step from the inside out: roll, then pitch,
    // then yaw.
    EXPECT_TRUE(Near(q * v, yaw * (pitch * (roll * v)))) << engine::ToString(e);
  }
}

// The input may be any angles; the expected ones are the equivalent that comes back.
struct EulerCase {
  Vector3 input;
  Vector3 expected;  // each angle in [0, 360)
};

TEST(QuaternionTest, EulerAnglesRoundTripIntoTheUsualRange) {
  // Whole turns are removed: -10 returns as 350, 370 as 10 and 720 as 0. Pitch returns only from
  // -90 to 90 before it is wrapped, so -89 reads 271, while 100 must come back as 80 with yaw and
  // roll each turned by 180.
  const EulerCase cases[] = {
      {{10, 20, 30}, {10, 20, 30}},
      {{0, 0, 0}, {0, 0, 0}},
      {{-10, -20, -30}, {350, 340, 330}},
      {{30, 370, 720}, {30, 10, 0}},
      {{-89, 45, 10}, {271, 45, 10}},
      // A pitch past the pole is the same rotation as the pitch back from it, turned round.
      {{100, 0, 0}, {80, 180, 180}},
      {{0, 180, 0}, {0, 180, 0}},
  };
  for (const EulerCase& c : cases) {
    const Vector3 e = Quaternion::Euler(c.input).eulerAngles();
    for (int axis = 0; axis < 3; ++axis) {
      // The range needs its own checks, because the angle difference below would accept -10 in
      // place of 350.
      EXPECT_GE(e[axis], 0.0f) << engine::ToString(c.input);
      EXPECT_LT(e[axis], 360.0f) << engine::ToString(c.input);
      // 359.9999 and 0 are the same angle.
      EXPECT_NEAR(std::fabs(engine::Mathf::DeltaAngle(e[axis], c.expected[axis])), 0.0f, 1e-3f)
          << engine::ToString(c.input) << " gave " << engine::ToString(e, "F4");
    }
  }
}

TEST(QuaternionTest, EulerAnglesAtThePolesFoldRollIntoYaw) {
  // At a pitch of 90 or -90 degrees yaw and roll turn about the same line, so only their
  // combination can be recovered. The last input reaches the lower pole as 270.
  const Vector3 inputs[] = {{90, 30, 20}, {-90, 30, 20}, {90, 0, 0}, {270, 200, 45}};
  for (const Vector3& input : inputs) {
    const Quaternion q = Quaternion::Euler(input);
    const Vector3 e = q.eulerAngles();
    EXPECT_EQ(e.z, 0.0f) << engine::ToString(input);
    // The single angles cannot be compared with the input here, since the roll has moved into the
    // yaw; rebuilding the rotation from them must give the same one.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q)) << engine::ToString(input) << " gave " << engine::ToString(e);
  }
}

TEST(QuaternionTest, NonUnitAndZeroQuaternionsGiveSensibleEulerAngles) {
  const Quaternion q = Quaternion::Euler(10, 20, 30);
  // Scaling all four components by 3 leaves the rotation meant by the quaternion the same, but
  // breaks formulas that assume unit length.
  const Quaternion scaled{q.x * 3, q.y * 3, q.z * 3, q.w * 3};
  EXPECT_TRUE(Near(scaled.eulerAngles(), {10, 20, 30}, 1e-3f));
  EXPECT_TRUE(Near(Quaternion().eulerAngles(), Vector3::zero()));
}

// The direction to face, a hint for up and the rotation expected from both; neither vector has to
// be unit length.
struct LookCase {
  const char* name;
  Vector3 forward;
  Vector3 up;
  Quaternion expected;
};

TEST(QuaternionTest, LookRotationFacesForwardWithUpAsCloseAsPossible) {
  // The forward vector always wins, and up only settles the roll around it. A tilted hint such as
  // {0, 1, -0.5} therefore changes nothing, while right as the hint rolls by -90, since positive
  // roll takes up to the left. Looking up needs a negative pitch, hence -45 for {0, 1, 1}.
  const LookCase cases[] = {
      {"world forward", Vector3::forward(), Vector3::up(), Quaternion::identity()},
      {"right", Vector3::right(), Vector3::up(), Quaternion::Euler(0, 90, 0)},
      {"back", Vector3::back(), Vector3::up(), Quaternion::Euler(0, 180, 0)},
      {"left, unnormalised", {-5, 0, 0}, Vector3::up(), Quaternion::Euler(0, 270, 0)},
      {"up and forward", {0, 1, 1}, Vector3::up(), Quaternion::Euler(-45, 0, 0)},
      {"up hint not perpendicular", Vector3::forward(), {0, 1, -0.5f}, Quaternion::identity()},
      {"rolled by the up hint", Vector3::forward(), Vector3::right(), Quaternion::Euler(0, 0, -90)},
      {"zero forward", Vector3::zero(), Vector3::up(), Quaternion::identity()},
      // Parallel to up: the shortest turn from the world forward.
      {"straight up", Vector3::up(), Vector3::up(), Quaternion::Euler(-90, 0, 0)},
      {"straight down", Vector3::down(), Vector3::up(), Quaternion::Euler(90, 0, 0)},
  };
  for (const LookCase& c : cases) {
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    EXPECT_TRUE(SameRotation(q, c.expected)) << c.name;
    // The dot product with itself is the squared length, so this demands a unit quaternion even
    // for the zero and parallel inputs.
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f) << c.name;
  }
}

TEST(QuaternionTest, LookRotationOfAnyDirectionPointsForwardThere) {
  // The third direction is almost straight down, yet not parallel to up, so the sideways axis must
  // still be found from a small remainder. The fourth needs a half turn.
  const Vector3 directions[] = {{1, 2, 3}, {-4, 0.5f, -1}, {0.01f, -1, 0}, {0, 0, -1}};
  for (const Vector3& d : directions) {
    const Quaternion q = Quaternion::LookRotation(d);
    EXPECT_TRUE(Near(q * Vector3::forward(), d.normalized())) << engine::ToString(d);
    // With the world up as hint the rotated right stays horizontal.
    EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3::up()), 0.0f, 1e-5f) << engine::ToString(d);
  }
}

// Two directions; their lengths may differ, as only the turn between them counts.
struct FromToCase {
  Vector3 from;
  Vector3 to;
};

TEST(QuaternionTest, FromToRotationTurnsOneDirectionIntoTheOther) {
  const FromToCase cases[] = {
      {Vector3::forward(), Vector3::right()},
      {{1, 2, 3}, {-3, 0.5f, 2}},
      {Vector3::up(), {0, 10, 0}},
      // Opposite directions have no unique axis; any half turn will do.
      {Vector3::forward(), Vector3::back()},
      {Vector3::right(), Vector3::left()},
      {{0, 2, 0}, Vector3::down()},
      // Nearly opposite: rounding in the tiny cross product must not tilt the half turn off target.
      {{0.843305f, -0.327715f, 0.596112f}, {-0.844213f, 0.328067f, -0.596754f}},
      {{-0.454843f, 0.721611f, 0.551778f}, {0.455426f, -0.722551f, -0.552487f}},
  };
  // The start vector is normalised before it is turned because a rotation keeps length, and the
  // result is compared with a unit vector.
  for (const FromToCase& c : cases) {
    const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()))
        << engine::ToString(c.from) << " to " << engine::ToString(c.to);
    // Many rotations carry one direction to another, with an extra twist about the target. Only
    // the shortest has an angle equal to the one between the vectors, so this rules the twist out.
    // The tolerance is in degrees.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(c.from, c.to), 0.05f);
  }
  // A zero vector has no direction to turn from, and the answer is no rotation.
  EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity()));
}

// One t with the yaw expected from each of the two functions.
struct SlerpCase {
  float t;
  float clampedYaw;    // degrees from a towards b with Slerp
  float unclampedYaw;  // and with SlerpUnclamped
};

TEST(QuaternionTest, SlerpClampsAndSlerpUnclampedKeepsTurningAtTheSameRate) {
  const Quaternion a = Quaternion::Euler(0, 10, 0);
  const Quaternion b = Quaternion::Euler(0, 100, 0);
  // The two yaws are 90 degrees apart, so the unclamped yaw is 10 + 90 * t: 32.5 at 0.25, 145 at
  // 1.5, 280 at 3 and -35 at -0.5. The clamped one stays between 10 and 100. At t = 3 the total
  // turn of 270 degrees exceeds half a circle and must not be shortened.
  const SlerpCase cases[] = {
      {0.0f, 10, 10}, {0.25f, 32.5f, 32.5f}, {1.0f, 100, 100}, {1.5f, 100, 145}, {3.0f, 100, 280}, {-0.5f, 10, -35},
  };
  for (const SlerpCase& c : cases) {
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, c.t), Quaternion::Euler(0, c.clampedYaw, 0))) << "t=" << c.t;
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, c.t), Quaternion::Euler(0, c.unclampedYaw, 0)))
        << "t=" << c.t;
  }
}

TEST(QuaternionTest, SlerpTakesTheShorterArc) {
  const Quaternion a = Quaternion::Euler(0, 10, 0);
  const Quaternion b = Quaternion::Euler(0, 100, 0);
  // The negated quaternion is the same rotation, but its dot product with a is negative. Unless
  // one of the two is negated first, interpolation would go the long way round instead of stopping
  // at 55, half way from 10 to 100.
  const Quaternion negatedB{-b.x, -b.y, -b.z, -b.w};
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negatedB, 0.5f), Quaternion::Euler(0, 55, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negatedB, 0.5f), Quaternion::Euler(0, 55, 0)));
  // 350 to 10 degrees goes through 0, not through 180.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 0.5f),
                           Quaternion::identity()));
}

TEST(QuaternionTest, SlerpUnclampedExtrapolatesTinyTurnsAccurately) {
  // A slowly turning object predicted a few frames ahead: 0.01 degree per frame.
  const Quaternion b = Quaternion::AngleAxis(0.01f, Vector3::up());
  const Quaternion predicted = Quaternion::SlerpUnclamped(Quaternion::identity(), b, 3.0f);
  // Quaternions store the sine and cosine of half the angle. Three steps of 0.01 degree make 0.03,
  // whose half is about 0.00026 radians.
  const float halfAngle = 0.03f * engine::Mathf::Deg2Rad * 0.5f;
  // The usual tolerance of 1e-4 is over a third of the value itself and would hide a large
  // relative error, so the limit here is much tighter.
  EXPECT_NEAR(predicted.y, std::sin(halfAngle), 1e-8f);
  EXPECT_NEAR(predicted.w, std::cos(halfAngle), 1e-7f);
  // Identical rotations stay put for any t.
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(b, b, 5.0f), b));
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
  // The set includes a turn about a slanted axis, where x, y and z must all change sign in the
  // inverse.
  const Quaternion rotations[] = {Quaternion::Euler(10, 20, 30), Quaternion::Euler(-80, 190, 5),
                                  Quaternion::AngleAxis(33, {1, 1, 1}), Quaternion::identity()};
  const Vector3 v{1, -2, 3};
  for (const Quaternion& q : rotations) {
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity())) << engine::ToString(q);
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(q) * q, Quaternion::identity())) << engine::ToString(q);
    // Also checked on a vector, which must return to where it started.
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v)) << engine::ToString(q);
  }
}

TEST(QuaternionTest, AngleAndRotateTowards) {
  const Quaternion from = Quaternion::identity();
  const Quaternion to = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::Angle(from, to), 90.0f, 1e-3f);
  // q and -q are one rotation.
  EXPECT_EQ(Quaternion::Angle(to, Quaternion{-to.x, -to.y, -to.z, -to.w}), 0.0f);

  struct Case {
    float maxDegrees;
    float expectedYaw;
  };
  // The step is a limit, not a fraction: 200 stops at the target's 90 without overshooting, and 0
  // stays at the start. A negative step turns away from the target, so -30 ends at yaw -30.
  const Case cases[] = {{30, 30}, {90, 90}, {200, 90}, {-30, -30}, {0, 0}};
  for (const Case& c : cases) {
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(from, to, c.maxDegrees), Quaternion::Euler(0, c.expectedYaw, 0)))
        << "max " << c.maxDegrees;
  }
}

TEST(QuaternionTest, ToAngleAxisRecoversTheAngleAndUnitAxis) {
  float angle = 0.0f;
  Vector3 axis;
  // The axis goes in with a length other than 1 and must come back as a unit vector.
  Quaternion::AngleAxis(120, {2, 2, 0}).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 120.0f, 1e-3f);
  EXPECT_TRUE(Near(axis, Vector3{1, 1, 0}.normalized()));

  // Both variables still hold the results of the first call, so this one must overwrite them. With
  // no rotation there is no axis to recover, and right is returned in its place, so that the axis
  // is still unit length.
  Quaternion::identity().ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_TRUE(Near(axis, Vector3::right()));
}

TEST(QuaternionTest, NormalizeGivesUnitLengthOrIdentity) {
  // The length is sqrt(8), so both non-zero components become 0.7071, the sine and cosine of 45
  // degrees, which is half of the 90 degree yaw.
  EXPECT_TRUE(SameRotation(Quaternion::Normalize({0, 2, 0, 2}), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(Quaternion::Normalize({}).Equals(Quaternion::identity()));
}

}  // namespace
