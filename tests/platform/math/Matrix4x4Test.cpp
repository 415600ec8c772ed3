// Column-major 4x4 matrices on column vectors: layout, TRS, inverse, point transforms and the clip
// matrices of cameras.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "MathExpect.h"
#include "platform/math/Mathf.h"
#include "platform/math/Matrix4x4.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;
using math_test::Near;
using math_test::SameRotation;

namespace {

// The ingredients of one TRS matrix, kept apart so that tests can compare what they get back with
// what went in.
struct Pose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
};

// The poses grow harder: nothing at all, uniform scale, uneven scale with a mixed rotation, and
// finally a negative x scale, which mirrors space and makes the determinant negative.
const Pose kPoses[] = {
    {{0, 0, 0}, Quaternion::identity(), {1, 1, 1}},
    {{10, -2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2}},
    {{-1, 5, 0.5f}, Quaternion::Euler(30, -45, 170), {0.5f, 3, 1.5f}},
    {{100, 0, -100}, Quaternion::AngleAxis(77, {1, 2, 3}), {-1, 1, 1}},
};

TEST(Matrix4x4Test, FieldsAreRowColumnInColumnMajorOrder) {
  Matrix4x4 m;
  // Each element holds its own index, so any value read back tells which slot it came from.
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i);
  // index = row + 4 * column
  EXPECT_EQ(m.m12, 9.0f);
  // Row 1, column 2 is index 1 + 4 * 2 = 9, the same slot as the field m12.
  EXPECT_EQ(m(1, 2), 9.0f);
  EXPECT_EQ(m.m30, 3.0f);
  EXPECT_EQ(m.GetColumn(3), (Vector4{12, 13, 14, 15}));
  EXPECT_EQ(m.GetRow(1), (Vector4{1, 5, 9, 13}));
  EXPECT_EQ(m.transpose().GetRow(1), m.GetColumn(1));
  EXPECT_TRUE(Matrix4x4::TRS({7, 8, 9}, Quaternion::Euler(10, 20, 30), {1, 2, 3}).GetPosition().Equals({7, 8, 9}));

  // Both forms of element access and the column getter check their range and throw, so a bad index
  // does not read past the sixteen floats.
  EXPECT_THROW(m[16], std::out_of_range);
  EXPECT_THROW(m(0, 4), std::out_of_range);
  EXPECT_THROW(m.GetColumn(-1), std::out_of_range);
}

TEST(Matrix4x4Test, TrsScalesThenRotatesThenMoves) {
  const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0.5f, -2, 3}};
  for (const Pose& pose : kPoses) {
    const Matrix4x4 m = Matrix4x4::TRS(pose.position, pose.rotation, pose.scale);
    // Read from right to left: scale first, then rotate, then move. Any other order would scale or
    // rotate the offset as well, or stretch along the wrong axes when the scale is uneven.
    const Matrix4x4 product =
        Matrix4x4::Translate(pose.position) * Matrix4x4::Rotate(pose.rotation) * Matrix4x4::Scale(pose.scale);
    EXPECT_TRUE(Near(m, product));
    for (const Vector3& p : points) {
      // The expected point is built without matrices, so an error shared by TRS and the matrix
      // product cannot hide.
      const Vector3 expected = pose.position + pose.rotation * Vector3::Scale(pose.scale, p);
      EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), expected));
      EXPECT_TRUE(Near(m.MultiplyPoint(p), expected));
      // Directions take the rotation and scale but not the position, so the origin maps to zero
      // here even for a moved pose.
      EXPECT_TRUE(Near(m.MultiplyVector(p), pose.rotation * Vector3::Scale(pose.scale, p)));
    }
  }
}

TEST(Matrix4x4Test, ProductAppliesTheRightHandMatrixFirst) {
  const Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
  const Matrix4x4 b = Matrix4x4::TRS({-4, 0, 1}, Quaternion::Euler(45, 0, 10), {1, 3, 1});
  const Vector3 p{0.5f, 1, -2};
  EXPECT_TRUE(Near((a * b).MultiplyPoint3x4(p), a.MultiplyPoint3x4(b.MultiplyPoint3x4(p))));
  // With w = 1 the translation column takes part, as it does for points.
  const Vector4 h{p.x, p.y, p.z, 1.0f};
  EXPECT_TRUE(Near(static_cast<Vector3>((a * b) * h), static_cast<Vector3>(a * (b * h))));
}

TEST(Matrix4x4Test, TrsTimesInverseIsIdentity) {
  for (const Pose& pose : kPoses) {
    const Matrix4x4 m = Matrix4x4::TRS(pose.position, pose.rotation, pose.scale);
    const Matrix4x4 inv = m.inverse();
    // Both orders are checked, since a wrong inverse could look right from one side within the
    // tolerance.
    EXPECT_TRUE(Near(m * inv, Matrix4x4::identity()));
    EXPECT_TRUE(Near(inv * m, Matrix4x4::identity()));
    EXPECT_TRUE(Near(inv.MultiplyPoint3x4(m.MultiplyPoint3x4({3, -1, 2})), {3, -1, 2}));
    // A rotation has determinant 1 and a translation does not change it, so only the scales
    // remain: 2 * 2 * 2 = 8 for the second pose and -1 for the mirrored one.
    EXPECT_NEAR(m.determinant(), pose.scale.x * pose.scale.y * pose.scale.z, 1e-4f);
  }
  // A projection is invertible too (the camera's inverse projection).
  const Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.3f, 100);
  EXPECT_TRUE(Near(p * p.inverse(), Matrix4x4::identity()));
}

TEST(Matrix4x4Test, SingularMatrixInvertsToZero) {
  // Flattening y makes the determinant 0, so no inverse exists. The result is then the zero
  // matrix, not infinities or NaN, and callers can test for it.
  EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).inverse().Equals(Matrix4x4::zero()));
  EXPECT_TRUE(Matrix4x4::zero().inverse().Equals(Matrix4x4::zero()));
}

TEST(Matrix4x4Test, RotationAndLossyScaleComeBackOutOfTrs) {
  for (const Pose& pose : kPoses) {
    if (pose.scale.x < 0) continue;  // a mirrored basis has no rotation that reproduces it
    const Matrix4x4 m = Matrix4x4::TRS(pose.position, pose.rotation, pose.scale);
    EXPECT_TRUE(SameRotation(m.rotation(), pose.rotation));
    EXPECT_TRUE(Near(m.lossyScale(), pose.scale));
  }
  // The identity check is stricter than the tolerance of Near: a shift of 1e-6 already fails it,
  // although Near would accept it.
  EXPECT_TRUE(Matrix4x4::TRS({}, Quaternion::identity(), Vector3::one()).isIdentity());
  EXPECT_FALSE(Matrix4x4::Translate({0, 0, 1e-6f}).isIdentity());
}

TEST(Matrix4x4Test, MultiplyPointDividesByWAndMultiplyPoint3x4DoesNot) {
  const Matrix4x4 p = Matrix4x4::Perspective(90, 1, 1, 100);
  // Two units in front of the camera, at the top-right of a 90 degree view one unit out.
  const Vector3 cameraPoint{1, 1, -2};
  const Vector4 clip = p * Vector4{cameraPoint.x, cameraPoint.y, cameraPoint.z, 1};
  // The camera looks down -z, so w is -z, the distance in front of the camera: 2 for z = -2.
  EXPECT_FLOAT_EQ(clip.w, 2.0f);
  EXPECT_TRUE(Near(p.MultiplyPoint(cameraPoint), static_cast<Vector3>(clip) / clip.w));
  // At 90 degrees the half height at distance 1 is tan(45) = 1, so x and y stay 1 in clip space
  // and become 0.5 after division by w = 2.
  EXPECT_TRUE(Near(p.MultiplyPoint(cameraPoint), {0.5f, 0.5f, clip.z / 2}));
  // The 3x4 form ignores the bottom row, so under a projection it returns the undivided clip
  // position. It fits only matrices whose last row is 0, 0, 0, 1.
  EXPECT_TRUE(Near(p.MultiplyPoint3x4(cameraPoint), static_cast<Vector3>(clip)));
}

// A camera-space point and where it should land after the division by w, in a cube from -1 to 1 on
// each axis.
struct ClipCase {
  const char* name;
  Vector3 cameraPoint;  // camera space: looking down -z
  Vector3 expectedNdc;
};

TEST(Matrix4x4Test, PerspectiveMapsTheViewVolumeToTheClipCube) {
  const float fov = 60, aspect = 16.0f / 9.0f, zNear = 0.3f, zFar = 1000;
  // The half height of the view at distance 1, here tan(30) = 0.577. It grows linearly with
  // distance, so the edges below multiply it by their depth, and the horizontal ones by the aspect
  // as well.
  const float halfHeight = std::tan(fov * engine::Mathf::Deg2Rad / 2);
  const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
  // Depth after the division is not linear in distance, so the half-way case takes its expected z
  // from the matrix itself and really tests only x and y.
  const ClipCase cases[] = {
      {"near centre", {0, 0, -zNear}, {0, 0, -1}},
      {"far centre", {0, 0, -zFar}, {0, 0, 1}},
      {"near top edge", {0, zNear * halfHeight, -zNear}, {0, 1, -1}},
      {"far bottom-left corner", {-zFar * halfHeight * aspect, -zFar * halfHeight, -zFar}, {-1, -1, 1}},
      {"right edge half way out", {10 * halfHeight * aspect, 0, -10}, {1, 0, p.MultiplyPoint({0, 0, -10}).z}},
  };
  for (const ClipCase& c : cases) {
    EXPECT_TRUE(Near(p.MultiplyPoint(c.cameraPoint), c.expectedNdc, 2e-4f)) << c.name;
  }
  // Depth grows monotonically from near to far.
  EXPECT_LT(p.MultiplyPoint({0, 0, -1}).z, p.MultiplyPoint({0, 0, -2}).z);
  // Behind the camera w is negative.
  EXPECT_LT((p * Vector4{0, 0, 1, 1}).w, 0.0f);
}

TEST(Matrix4x4Test, OrthoMapsTheBoxToTheClipCube) {
  // The arguments are left, right, bottom, top, near and far. The middle of the box is x = (-4 +
  // 2) / 2 = -1, y = (-1 + 3) / 2 = 1 and z = -(0.5 + 10) / 2 = -5.25, which must map to the
  // origin. Near and far are positive distances, while the points lie at negative z.
  const Matrix4x4 o = Matrix4x4::Ortho(-4, 2, -1, 3, 0.5f, 10);
  EXPECT_TRUE(Near(o.MultiplyPoint({-4, -1, -0.5f}), {-1, -1, -1}));
  EXPECT_TRUE(Near(o.MultiplyPoint({2, 3, -10}), {1, 1, 1}));
  EXPECT_TRUE(Near(o.MultiplyPoint({-1, 1, -5.25f}), {0, 0, 0}));
}

TEST(Matrix4x4Test, LookAtPlacesAnObjectFacingTheTarget) {
  const Vector3 from{1, 2, 3};
  // The offset from the eye is {3, 0, 4}: its length is 5, so the target lies exactly 5 units
  // ahead, and it is level, so up must stay exactly up.
  const Vector3 to{4, 2, 7};
  const Matrix4x4 m = Matrix4x4::LookAt(from, to, Vector3::up());
  EXPECT_TRUE(Near(m.GetPosition(), from));
  // Unlike a camera's view matrix, this one maps local space to the world, and local +z turns
  // towards the target.
  EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward()), (to - from).normalized()));
  EXPECT_TRUE(Near(m.MultiplyVector(Vector3::up()), Vector3::up()));
  EXPECT_TRUE(Near(m.MultiplyPoint3x4({0, 0, 5}), to));
}

}  // namespace
