/*
 * Decides when two reflected values are equal. The operator compares types and variant
 * alternatives first, then visits the left value and picks the matching Same overload.
 */
#include "platform/reflection/Value.h"

#include <type_traits>

namespace engine {
namespace {

// Exact, field by field: a property "changes" whenever any bit of its value would.
bool Same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Same(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
bool Same(const Quaternion& a, const Quaternion& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
bool Same(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
template <class T>
bool Same(const T& a, const T& b) {
  // Object pointers land here and compare by address, not by content.
  return a == b;
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
  // An Int32 5 and an Int64 5 both hold int64_t and differ only in type. The index test guarantees
  // that get_if below finds the same alternative.
  if (a.type_ != b.type_ || a.data_.index() != b.data_.index()) return false;
  return std::visit(
      [&b](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        return Same(left, *std::get_if<T>(&b.data_));
      },
      a.data_);
}

}  // namespace engine
