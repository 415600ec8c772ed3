#pragma once
// The TypeInfo of a C++ type, and the conversions between C++ values and reflected values.
// Reflected classes give their own StaticType(); built-in types have fixed descriptions named as the
// engine's scripting language names them ("Int32", "Single", "String", ...); enumerations declare theirs
// with VANTREL_ENUM.

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/reflection/Reflected.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/reflection/Value.h"

namespace engine {

// FromValue compares these descriptions by address, so each accessor has to return the same object
// on every call; a second equal copy would make matching values fail to convert.
class BuiltinTypes {
 public:
  static const TypeInfo& Void();
  static const TypeInfo& Bool();
  static const TypeInfo& Int8();
  static const TypeInfo& UInt8();
  static const TypeInfo& Int16();
  static const TypeInfo& UInt16();
  static const TypeInfo& Int32();
  static const TypeInfo& UInt32();
  static const TypeInfo& Int64();
  static const TypeInfo& UInt64();
  static const TypeInfo& Single();
  static const TypeInfo& Double();
  static const TypeInfo& Char();
  static const TypeInfo& String();
  static const TypeInfo& Vector2();
  static const TypeInfo& Vector3();
  static const TypeInfo& Vector4();
  static const TypeInfo& Quaternion();
  static const TypeInfo& Color();
  // An enumeration type; the registry keeps it so content can name it.
  static const TypeInfo& DefineEnum(const char* name, std::initializer_list<TypeInfo::Enumerator> enumerators);
  // "List<Element>", one per element type.
  static const TypeInfo& ListOf(const TypeInfo& element);
};

// Left empty on purpose: for anything but a Ref the member `type` is missing, which is what makes
// the ReflectedRef concept below false instead of an error.
template <class T>
struct RefTarget {};
template <class T>
struct RefTarget<Ref<T>> {
  using type = T;
};

// Gives FromValue one way to name the pointed-to class: raw pointers match the specialization
// below, and everything else goes through RefTarget.
template <class T>
struct PointerTarget {
  using type = typename RefTarget<T>::type;
};
template <class T>
struct PointerTarget<T*> {
  using type = T;
};

template <class T>
concept ReflectedPointer =
    std::is_pointer_v<T> && std::is_base_of_v<Reflected, std::remove_cv_t<std::remove_pointer_t<T>>>;
template <class T>
concept ReflectedRef = requires {
  typename RefTarget<T>::type;
};

// Declared ahead because ListElement and the list branch of TypeOfImpl use these templates before
// their definitions, and argument lookup would not find them for built-in or std types.
template <class T>
const TypeInfo& TypeOf();
template <class T>
Value ToValue(const T& v);
template <class T>
T FromValue(const Value& value);

// How an entry of a list field crosses reflection. Entries are reflectable values, or shared assets
// (std::shared_ptr<T>), which cross as T* and are shared again on the way in.
template <class E>
struct ListElement {
  using Reflectable = E;
  static Value In(const E& e) { return ToValue(e); }
  static E Out(const Value& v) { return FromValue<E>(v); }
};
// Owns nothing while the entry is in reflected form: In passes the bare pointer, and Out joins the
// ownership that already exists.
template <class T>
struct ListElement<std::shared_ptr<T>> {
  using Reflectable = T*;
  static Value In(const std::shared_ptr<T>& e) { return ToValue(e.get()); }
  static std::shared_ptr<T> Out(const Value& v) {
    T* asset = FromValue<T*>(v);
    // shared_from_this reuses the asset's existing control block; wrapping the raw pointer in a
    // new shared_ptr would create a second owner and delete the asset twice. The asset must
    // therefore already be held by a shared_ptr. A null or empty value gives a null entry.
    return asset ? std::static_pointer_cast<T>(asset->shared_from_this()) : nullptr;
  }
};

template <class T>
struct IsList : std::false_type {};
template <class E>
struct IsList<std::vector<E>> : std::true_type {};

namespace detail {
template <class T>
const TypeInfo& TypeOfImpl() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_void_v<U>)
    return BuiltinTypes::Void();
  else if constexpr (std::is_same_v<U, bool>)
    return BuiltinTypes::Bool();
  else if constexpr (std::is_same_v<U, int8_t>)
    return BuiltinTypes::Int8();
  else if constexpr (std::is_same_v<U, uint8_t>)
    return BuiltinTypes::UInt8();
  else if constexpr (std::is_same_v<U, int16_t>)
    return BuiltinTypes::Int16();
  else if constexpr (std::is_same_v<U, uint16_t>)
    return BuiltinTypes::UInt16();
  else if constexpr (std::is_same_v<U, int32_t>)
    return BuiltinTypes::Int32();
  else if constexpr (std::is_same_v<U, uint32_t>)
    return BuiltinTypes::UInt32();
  else if constexpr (std::is_same_v<U, int64_t>)
    return BuiltinTypes::Int64();
  else if constexpr (std::is_same_v<U, uint64_t>)
    return BuiltinTypes::UInt64();
  else if constexpr (std::is_same_v<U, float>)
    return BuiltinTypes::Single();
  else if constexpr (std::is_same_v<U, double>)
    return BuiltinTypes::Double();
  else if constexpr (std::is_same_v<U, char16_t>)
    return BuiltinTypes::Char();
  else if constexpr (std::is_same_v<U, std::string>)
    return BuiltinTypes::String();
  else if constexpr (std::is_same_v<U, engine::Vector2>)
    return BuiltinTypes::Vector2();
  else if constexpr (std::is_same_v<U, engine::Vector3>)
    return BuiltinTypes::Vector3();
  else if constexpr (std::is_same_v<U, engine::Vector4>)
    return BuiltinTypes::Vector4();
  else if constexpr (std::is_same_v<U, engine::Quaternion>)
    return BuiltinTypes::Quaternion();
  else if constexpr (std::is_same_v<U, engine::Color>)
    return BuiltinTypes::Color();
  else if constexpr (std::is_enum_v<U>)
    return VantrelEnumType(static_cast<U*>(nullptr));  // found by ADL
  else if constexpr (ReflectedPointer<U>)
    return std::remove_cv_t<std::remove_pointer_t<U>>::StaticType();
  else if constexpr (ReflectedRef<U>)
    return RefTarget<U>::type::StaticType();
  else if constexpr (std::is_base_of_v<Reflected, U>)
    return U::StaticType();
  else if constexpr (IsList<U>::value)
    return BuiltinTypes::ListOf(TypeOf<typename ListElement<typename U::value_type>::Reflectable>());
  else
    static_assert(sizeof(U) == 0, "type is not reflectable");
}

// Being noreturn, it lets FromValue dereference right after a failed check without an else branch.
[[noreturn]] void ThrowConversion(const Value& from, const TypeInfo& to);
}  // namespace detail

template <class T>
const TypeInfo& TypeOf() {
  return detail::TypeOfImpl<T>();
}

// C++ value to reflected value.
template <class T>
Value ToValue(const T& v) {
  using U = std::remove_cvref_t<T>;
  const TypeInfo& type = TypeOf<U>();
  if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, float> || std::is_same_v<U, double> ||
                std::is_same_v<U, char16_t> || std::is_same_v<U, std::string> || std::is_same_v<U, Vector2> ||
                std::is_same_v<U, Vector3> || std::is_same_v<U, Vector4> || std::is_same_v<U, Quaternion> ||
                std::is_same_v<U, Color>)
    return Value(type, v);
  else if constexpr (std::is_enum_v<U>)
    return Value(type, static_cast<int64_t>(v));
  else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>)
    return Value(type, static_cast<int64_t>(v));
  else if constexpr (std::is_integral_v<U>)
    return Value(type, static_cast<uint64_t>(v));
  else if constexpr (ReflectedPointer<U>) {
    if (!v) return Value(type, static_cast<Reflected*>(nullptr));
    auto* object = const_cast<Reflected*>(static_cast<const Reflected*>(v));
    return Value(object->GetType(), object);
  } else if constexpr (ReflectedRef<U>)
    return ToValue(v.get());
  else if constexpr (std::is_base_of_v<Reflected, U>) {
    // An object passed by reference (an input callback's context) crosses as a pointer to it, valid for
    // the call it is passed to.
    auto* object = static_cast<Reflected*>(const_cast<U*>(&v));
    return Value(object->GetType(), object);
  } else
    static_assert(sizeof(U) == 0, "type is not reflectable");
}

// Reflected value to C++ value; an empty value gives the type's default. Throws ReflectionError when the
// value is of another type.
template <class T>
T FromValue(const Value& value) {
  using U = std::remove_cvref_t<T>;
  if (value.isNone()) return U{};
  const TypeInfo& type = TypeOf<U>();
  if constexpr (ReflectedPointer<U> || ReflectedRef<U>) {
    using Target = typename PointerTarget<U>::type;
    const auto* object = value.get<Reflected*>();
    if (!object) detail::ThrowConversion(value, type);
    if (!*object) return U{};
    auto* typed = dynamic_cast<Target*>(*object);
    if (!typed) detail::ThrowConversion(value, type);
    return U(typed);
  } else if constexpr (std::is_base_of_v<Reflected, U>) {
    static_assert(std::is_copy_constructible_v<U>, "an object taken by reference is copied out of its value");
    const auto* object = value.get<Reflected*>();
    const auto* typed = object && *object ? dynamic_cast<const U*>(*object) : nullptr;
    if (!typed) detail::ThrowConversion(value, type);
    return *typed;
  } else {
    if (value.type() != &type) detail::ThrowConversion(value, type);
    if constexpr (std::is_enum_v<U>)
      return static_cast<U>(*value.get<int64_t>());
    else if constexpr (std::is_same_v<U, bool>)
      return *value.get<bool>();
    else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, char16_t> && std::is_signed_v<U>)
      return static_cast<U>(*value.get<int64_t>());
    else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, char16_t>)
      return static_cast<U>(*value.get<uint64_t>());
    else
      return *value.get<U>();
  }
}

}  // namespace engine

// Declares an enumeration to reflection; put it next to the enum, in the enum's namespace.
#define VANTREL_DECLARE_ENUM(Enum) const ::engine::TypeInfo& VantrelEnumType(Enum*)
// Defines it in a source file, in the enum's namespace: VANTREL_DEFINE_ENUM(Mode, {"A", 0}, {"B", 1})
#define VANTREL_DEFINE_ENUM(Enum, ...)                                                                \
  const ::engine::TypeInfo& VantrelEnumType(Enum*) {                                                  \
    static const ::engine::TypeInfo& info = ::engine::BuiltinTypes::DefineEnum(#Enum, {__VA_ARGS__}); \
    return info;                                                                                      \
  }
