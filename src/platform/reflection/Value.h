#pragma once
// A reflected value: the type it was made as and its data. Empty means "nothing" (no value).

#include <cstdint>
#include <string>
#include <variant>

#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector4.h"

namespace engine {

class Reflected;
class TypeInfo;

class Value {
 public:
  // Integers keep their declared type in `type`; enumerations store their int32 value as int64.
  using Data = std::variant<std::monostate, bool, int64_t, uint64_t, float, double, char16_t, std::string, Vector2,
                            Vector3, Vector4, Quaternion, Color, Reflected*>;

  Value() = default;
  Value(const TypeInfo& type, Data data) : type_(&type), data_(std::move(data)) {}

  bool isNone() const { return type_ == nullptr; }
  // The type the value was made as; for objects, the object's runtime type. Null when empty.
  const TypeInfo* type() const { return type_; }
  const Data& data() const { return data_; }

  template <class T>
  const T* get() const {
    return std::get_if<T>(&data_);
  }

  // Same type and equal data (floats compared exactly).
  friend bool operator==(const Value& a, const Value& b);

 private:
  const TypeInfo* type_ = nullptr;
  Data data_;
};

}  // namespace engine
