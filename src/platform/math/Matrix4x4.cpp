/*
 * Builds 4x4 float transforms, applies them to points and directions, and takes them apart again.
 * Indexed access goes through a bounds check and a table of member pointers, while most of the
 * arithmetic names the fields directly. TRS extends Rotate and is reused by LookAt; rotation() and
 * lossyScale() read those parts back from the columns. inverse() and determinant() share one set
 * of 2x2 sub-determinants. Equality comes in two strengths: Equals is exact, operator== follows
 * the comparison of Vector4.
 */
#include "platform/math/Matrix4x4.h"

#include <cmath>
#include <stdexcept>

#include "platform/math/Mathf.h"

namespace engine {

namespace {

// The fields in column-major order, so indexing never relies on the struct's memory layout.
constexpr float Matrix4x4::*kFields[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
    &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33,
};

// Row and column are checked separately because a bad pair can still form a valid index: row 5,
// column 0 would give 5, which is row 1 of column 1.
void CheckRowColumn(int row, int column) {
  if (row < 0 || row > 3 || column < 0 || column > 3) throw std::out_of_range("Invalid Matrix4x4 row or column");
}

void CheckIndex(int index) {
  if (index < 0 || index > 15) throw std::out_of_range("Invalid Matrix4x4 index");
}

}  // namespace

float& Matrix4x4::operator()(int row, int column) {
  CheckRowColumn(row, column);
  // Row 1, column 2 gives 1 + 4 * 2 = 9, the table entry for m12.
  return this->*kFields[row + 4 * column];
}

// Casting const away lets reads share the check and lookup of the mutable overload; nothing is
// written and the element is returned by value.
float Matrix4x4::operator()(int row, int column) const { return const_cast<Matrix4x4&>(*this)(row, column); }

float& Matrix4x4::operator[](int index) {
  CheckIndex(index);
  return this->*kFields[index];
}

float Matrix4x4::operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }

Vector4 Matrix4x4::GetColumn(int index) const {
  return {(*this)(0, index), (*this)(1, index), (*this)(2, index), (*this)(3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const {
  return {(*this)(index, 0), (*this)(index, 1), (*this)(index, 2), (*this)(index, 3)};
}

// A bad index throws at the first assignment, before any element has changed.
void Matrix4x4::SetColumn(int index, const Vector4& column) {
  (*this)(0, index) = column.x;
  (*this)(1, index) = column.y;
  (*this)(2, index) = column.z;
  (*this)(3, index) = column.w;
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
  (*this)(index, 0) = row.x;
  (*this)(index, 1) = row.y;
  (*this)(index, 2) = row.z;
  (*this)(index, 3) = row.w;
}

// Treats p as (x, y, z, 1). Under a Perspective matrix w becomes -z, so a point at z = -4 is
// divided by 4. A w of zero is not caught and yields infinities or NaN.
Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
  const float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
  const float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
  const float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
  const float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
  return {x / w, y / w, z / w};
}

// Agrees with MultiplyPoint only while the bottom row is (0, 0, 0, 1), so projection matrices need
// the full version.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
  return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
          m20 * p.x + m21 * p.y + m22 * p.z + m23};
}

// Scale still applies, so a unit vector can come back with another length.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
  return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
}

namespace {

// The 2x2 sub-determinants of the top two rows (s) and of the bottom two rows (c): the determinant and
// every cofactor of the inverse are made from them.
struct SubDeterminants {
  // Both groups take the column pairs in the same order: 01, 02, 03, 12, 13, 23.
  float s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;
  // Each top pair is multiplied by the bottom pair from the two remaining columns: s0 (columns 0
  // and 1) meets c5 (columns 2 and 3).
  float determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

// The values are listed in the declaration order of the fields, and inverse() unpacks them by
// position too, so a reordering has to be made in all three places.
SubDeterminants Split(const Matrix4x4& m) {
  return {m.m00 * m.m11 - m.m10 * m.m01, m.m00 * m.m12 - m.m10 * m.m02, m.m00 * m.m13 - m.m10 * m.m03,
          m.m01 * m.m12 - m.m11 * m.m02, m.m01 * m.m13 - m.m11 * m.m03, m.m02 * m.m13 - m.m12 * m.m03,
          m.m20 * m.m31 - m.m30 * m.m21, m.m20 * m.m32 - m.m30 * m.m22, m.m20 * m.m33 - m.m30 * m.m23,
          m.m21 * m.m32 - m.m31 * m.m22, m.m21 * m.m33 - m.m31 * m.m23, m.m22 * m.m33 - m.m32 * m.m23};
}

}  // namespace

Matrix4x4 Matrix4x4::inverse() const {
  const SubDeterminants d = Split(*this);
  const float det = d.determinant();
  // An exact test: a uniform scale of 0.001 has a determinant near 1e-9 and is still inverted. A
  // far smaller scale can underflow to zero and end up here.
  if (det == 0.0f) return zero();
  const auto [s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5] = d;
  const float inv = 1.0f / det;
  Matrix4x4 r;
  // Each entry is a cofactor of the transposed position divided by the determinant. For Scale(2,
  // 4, 5) the determinant is 40 and c5 is 5, so m00 becomes 4 * 5 / 40 = 0.5.
  r.m00 = (m11 * c5 - m12 * c4 + m13 * c3) * inv;
  r.m01 = (-m01 * c5 + m02 * c4 - m03 * c3) * inv;
  r.m02 = (m31 * s5 - m32 * s4 + m33 * s3) * inv;
  r.m03 = (-m21 * s5 + m22 * s4 - m23 * s3) * inv;
  r.m10 = (-m10 * c5 + m12 * c2 - m13 * c1) * inv;
  r.m11 = (m00 * c5 - m02 * c2 + m03 * c1) * inv;
  r.m12 = (-m30 * s5 + m32 * s2 - m33 * s1) * inv;
  r.m13 = (m20 * s5 - m22 * s2 + m23 * s1) * inv;
  r.m20 = (m10 * c4 - m11 * c2 + m13 * c0) * inv;
  r.m21 = (-m00 * c4 + m01 * c2 - m03 * c0) * inv;
  r.m22 = (m30 * s4 - m31 * s2 + m33 * s0) * inv;
  r.m23 = (-m20 * s4 + m21 * s2 - m23 * s0) * inv;
  r.m30 = (-m10 * c3 + m11 * c1 - m12 * c0) * inv;
  r.m31 = (m00 * c3 - m01 * c1 + m02 * c0) * inv;
  r.m32 = (-m30 * s3 + m31 * s1 - m32 * s0) * inv;
  r.m33 = (m20 * s3 - m21 * s1 + m22 * s0) * inv;
  return r;
}

// The constructor takes columns, so handing it the rows swaps the two.
Matrix4x4 Matrix4x4::transpose() const { return {GetRow(0), GetRow(1), GetRow(2), GetRow(3)}; }

float Matrix4x4::determinant() const { return Split(*this).determinant(); }

// Exact, so a product that is off by one rounding step from the identity gives false.
bool Matrix4x4::isIdentity() const { return Equals(identity()); }

// Column 2 is where the z axis lands and column 1 where the y axis lands. Column 0 is not read, so
// a negative x scale does not show in the result.
Quaternion Matrix4x4::rotation() const {
  // LookRotation normalises the columns, which divides out a positive scale.
  return Quaternion::LookRotation(static_cast<Vector3>(GetColumn(2)), static_cast<Vector3>(GetColumn(1)));
}

// Lengths carry no sign, so a scale of -2 reads back as 2.
Vector3 Matrix4x4::lossyScale() const {
  return {static_cast<Vector3>(GetColumn(0)).magnitude(), static_cast<Vector3>(GetColumn(1)).magnitude(),
          static_cast<Vector3>(GetColumn(2)).magnitude()};
}

// Compares floats exactly: 0 equals -0, and a matrix holding a NaN does not equal itself.
bool Matrix4x4::Equals(const Matrix4x4& o) const {
  for (int i = 0; i < 16; ++i) {
    if (this->*kFields[i] != o.*kFields[i]) return false;
  }
  return true;
}

// Gives Translate * Rotate * Scale without the two products: a scale on the right multiplies whole
// columns, and the position fills column 3. With no rotation, scale 2 and position x = 5, the
// point x = 1 lands at 2 + 5 = 7.
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& q, const Vector3& scale) {
  Matrix4x4 m = Rotate(q);
  m.m00 *= scale.x;
  m.m10 *= scale.x;
  m.m20 *= scale.x;
  m.m01 *= scale.y;
  m.m11 *= scale.y;
  m.m21 *= scale.y;
  m.m02 *= scale.z;
  m.m12 *= scale.z;
  m.m22 *= scale.z;
  m.m03 = position.x;
  m.m13 = position.y;
  m.m23 = position.z;
  return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& scale) {
  Matrix4x4 m;
  m.m00 = scale.x;
  m.m11 = scale.y;
  m.m22 = scale.z;
  // A default matrix is all zeros; without this w would be 0 and MultiplyPoint would divide by it.
  m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& translation) {
  Matrix4x4 m = identity();
  m.m03 = translation.x;
  m.m13 = translation.y;
  m.m23 = translation.z;
  return m;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  // Same expansion as Quaternion * Vector3, so TRS and direct rotation agree bit for bit.
  const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
  // Needs a unit quaternion, or the columns lose unit length. For a quarter turn about z, z and w
  // are both about 0.7071, so zz and wz are 1; m00 becomes 0 and m10 becomes 1, taking the x axis
  // to y.
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 m;
  m.m00 = 1.0f - (yy + zz);
  m.m01 = xy - wz;
  m.m02 = xz + wy;
  m.m10 = xy + wz;
  m.m11 = 1.0f - (xx + zz);
  m.m12 = yz - wx;
  m.m20 = xz - wy;
  m.m21 = yz + wx;
  m.m22 = 1.0f - (xx + yy);
  m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
  // The field of view spans both sides of the axis, hence the half angle: 90 degrees gives a
  // cotangent of 1.
  const float cotangent = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
  const float depth = zNear - zFar;
  Matrix4x4 m;
  m.m00 = cotangent / aspect;
  m.m11 = cotangent;
  // With zNear 1 and zFar 3, m22 is -2 and m23 is -3. A point at z = -1 gets depth -1 over w = 1,
  // and one at z = -3 gets 3 over w = 3, which are the two ends of the range.
  m.m22 = (zFar + zNear) / depth;
  m.m23 = 2.0f * zFar * zNear / depth;
  // Together with m33 left at zero this makes w equal to -z, so the later division shrinks things
  // with distance.
  m.m32 = -1.0f;
  return m;
}

// Each axis is scaled to a width of 2 and then centred: left 0 and right 4 give m00 = 0.5 and m03
// = -1, so x = 0 maps to -1 and x = 4 to 1. The bounds of each pair must differ, since their
// difference is a divisor.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m;
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  m.m33 = 1.0f;
  return m;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

// On a column vector b acts first and a second, so the order of the operands matters. The result
// is built in its own matrix, which keeps m = m * n correct.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      r(row, column) =
          a(row, 0) * b(0, column) + a(row, 1) * b(1, column) + a(row, 2) * b(2, column) + a(row, 3) * b(3, column);
    }
  }
  return r;
}

// Keeps w as computed, with no division; that is left to the caller.
Vector4 operator*(const Matrix4x4& m, const Vector4& v) {
  return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
          m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w, m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int column = 0; column < 4; ++column) {
    if (a.GetColumn(column) != b.GetColumn(column)) return false;
  }
  return true;
}

}  // namespace engine
