#pragma once
// 4x4 float matrix acting on column vectors (p' = M * p). Stored column-major like the engine: the four
// fields of column 0 come first. Field mRC is row R, column C.

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
  float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
  float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
  float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
  float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

  constexpr Matrix4x4() = default;
  constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2, const Vector4& column3)
      : m00(column0.x),
        m10(column0.y),
        m20(column0.z),
        m30(column0.w),
        m01(column1.x),
        m11(column1.y),
        m21(column1.z),
        m31(column1.w),
        m02(column2.x),
        m12(column2.y),
        m22(column2.z),
        m32(column2.w),
        m03(column3.x),
        m13(column3.y),
        m23(column3.z),
        m33(column3.w) {}

  static constexpr Matrix4x4 zero() { return {}; }
  static constexpr Matrix4x4 identity() {
    return {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  }

  // Row and column 0..3; other indices throw std::out_of_range.
  float& operator()(int row, int column);
  float operator()(int row, int column) const;
  // Column-major index 0..15 (index = row + 4 * column).
  float& operator[](int index);
  float operator[](int index) const;

  Vector4 GetColumn(int index) const;
  Vector4 GetRow(int index) const;
  void SetColumn(int index, const Vector4& column);
  void SetRow(int index, const Vector4& row);
  // The translation column.
  Vector3 GetPosition() const { return {m03, m13, m23}; }

  // Full transform with the division by w.
  Vector3 MultiplyPoint(const Vector3& point) const;
  // Affine transform (ignores the bottom row); the fast path for TRS matrices.
  Vector3 MultiplyPoint3x4(const Vector3& point) const;
  // Upper 3x3 only: directions, no translation.
  Vector3 MultiplyVector(const Vector3& vector) const;

  // Zero matrix when singular.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;
  bool isIdentity() const;
  // Rotation of a TRS matrix (scale divided out of the columns).
  Quaternion rotation() const;
  // Lengths of the first three columns.
  Vector3 lossyScale() const;
  bool Equals(const Matrix4x4& o) const;

  void SetTRS(const Vector3& position, const Quaternion& q, const Vector3& scale) { *this = TRS(position, q, scale); }

  // Translation * rotation * scale: scales first, then rotates, then moves.
  static Matrix4x4 TRS(const Vector3& position, const Quaternion& q, const Vector3& scale);
  static Matrix4x4 Scale(const Vector3& scale);
  static Matrix4x4 Translate(const Vector3& translation);
  static Matrix4x4 Rotate(const Quaternion& q);
  // OpenGL-style clip matrix for a camera looking down -z: vertical field of view in degrees, clip-space
  // depth from -1 at zNear to +1 at zFar.
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
  // OpenGL-style orthographic clip matrix, depth from -1 at zNear to +1 at zFar.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // Places an object at `from` facing `to` (object to world, not a view matrix).
  static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
  static float Determinant(const Matrix4x4& m) { return m.determinant(); }
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& m, const Vector4& v);
// Approximate, column by column (Vector4 ==).
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

}  // namespace engine
