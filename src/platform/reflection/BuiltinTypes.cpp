/*
 * Builds the type descriptions that no class body supplies: integers, simple values, enumerations,
 * lists and the root class of reflected objects. The accessors and the list cache use
 * function-local statics, so a type is built the first time something asks for it, whatever order
 * source files are initialised in. Scalars, enumerations and the root go through TypeRegistry::Add
 * and keep the reference it returns, while list types stay in a private map. Later calls return
 * the same object, so other code can compare types by address.
 */
#include <limits>
#include <map>
#include <memory>

#include "platform/reflection/TypeOf.h"
#include "platform/reflection/TypeRegistry.h"

namespace engine {
namespace {

// Each call adds another TypeInfo to the registry, so callers hold the result in a static instead
// of calling again.
const TypeInfo& Simple(const char* name, TypeKind kind) {
  return TypeRegistry::Add(std::make_unique<TypeInfo>(name, kind));
}

}  // namespace

// Integer ranges are set through this friend so TypeInfo stays immutable to everyone else.
#define VANTREL_INTEGER_TYPE(Function, Cpp, Name)                                                           \
  const TypeInfo& BuiltinTypes::Function() {                                                                \
    static const TypeInfo& info = []() -> const TypeInfo& {                                                 \
      auto type = std::make_unique<TypeInfo>(Name, std::is_signed_v<Cpp> ? TypeKind::Int : TypeKind::UInt); \
      type->minimum_ = static_cast<int64_t>(std::numeric_limits<Cpp>::min());                               \
      type->maximum_ = static_cast<uint64_t>(std::numeric_limits<Cpp>::max());                              \
      return TypeRegistry::Add(std::move(type));                                                            \
    }();                                                                                                    \
    return info;                                                                                            \
  }

// The minimum is kept signed and the maximum unsigned, both 64 bits wide, so one pair of fields
// fits all these types: int8_t gives -128 and 127, and uint64_t gives 0 and 2^64-1, which int64_t
// could not hold.
VANTREL_INTEGER_TYPE(Int8, int8_t, "SByte")
VANTREL_INTEGER_TYPE(UInt8, uint8_t, "Byte")
VANTREL_INTEGER_TYPE(Int16, int16_t, "Int16")
VANTREL_INTEGER_TYPE(UInt16, uint16_t, "UInt16")
VANTREL_INTEGER_TYPE(Int32, int32_t, "Int32")
VANTREL_INTEGER_TYPE(UInt32, uint32_t, "UInt32")
VANTREL_INTEGER_TYPE(Int64, int64_t, "Int64")
VANTREL_INTEGER_TYPE(UInt64, uint64_t, "UInt64")
#undef VANTREL_INTEGER_TYPE

#define VANTREL_SIMPLE_TYPE(Function, Name, Kind)               \
  const TypeInfo& BuiltinTypes::Function() {                    \
    static const TypeInfo& info = Simple(Name, TypeKind::Kind); \
    return info;                                                \
  }

VANTREL_SIMPLE_TYPE(Void, "Void", Void)
VANTREL_SIMPLE_TYPE(Bool, "Boolean", Bool)
VANTREL_SIMPLE_TYPE(Single, "Single", Float)
VANTREL_SIMPLE_TYPE(Double, "Double", Double)
VANTREL_SIMPLE_TYPE(Char, "Char", Char)
VANTREL_SIMPLE_TYPE(String, "String", String)
VANTREL_SIMPLE_TYPE(Vector2, "Vector2", Vector2)
VANTREL_SIMPLE_TYPE(Vector3, "Vector3", Vector3)
VANTREL_SIMPLE_TYPE(Vector4, "Vector4", Vector4)
VANTREL_SIMPLE_TYPE(Quaternion, "Quaternion", Quaternion)
VANTREL_SIMPLE_TYPE(Color, "Color", Color)
#undef VANTREL_SIMPLE_TYPE

const TypeInfo& BuiltinTypes::DefineEnum(const char* name, std::initializer_list<TypeInfo::Enumerator> enumerators) {
  auto type = std::make_unique<TypeInfo>(name, TypeKind::Enum);
  // Copied, because the array behind an initializer_list does not outlive the caller's expression.
  type->enumerators_.assign(enumerators.begin(), enumerators.end());
  // The range is all of int32_t, not the span of the listed enumerators.
  type->minimum_ = std::numeric_limits<int32_t>::min();
  type->maximum_ = std::numeric_limits<int32_t>::max();
  return TypeRegistry::Add(std::move(type));
}

namespace detail {
void ThrowConversion(const Value& from, const TypeInfo& to) {
  // A value without a type is reported as null, since there is no TypeInfo to take a name from.
  const std::string fromName = from.type() ? from.type()->name() : "null";
  throw ReflectionError("Object of type '" + fromName + "' cannot be converted to type '" + to.name() + "'.");
}
}  // namespace detail

// The root has no Super to describe, so it is registered directly, without a base; base chains
// built by TypeBuilder end here.
const TypeInfo& Reflected::StaticType() {
  static const TypeInfo& info = Simple("Reflected", TypeKind::Class);
  return info;
}
const TypeInfo& Reflected::GetType() const { return StaticType(); }

const TypeInfo& BuiltinTypes::ListOf(const TypeInfo& element) {
  // Kept here rather than in the registry: a list type is named by its element, never looked up by name.
  static std::map<const TypeInfo*, std::unique_ptr<TypeInfo>> lists;
  // Indexing inserts an empty pointer for a new element type, and the reference lets the code
  // below fill that slot in place. A second request for the same element finds it filled and
  // returns the same list type.
  std::unique_ptr<TypeInfo>& list = lists[&element];
  if (!list) {
    list = std::make_unique<TypeInfo>("List<" + element.name() + ">", TypeKind::List);
    list->elementType_ = &element;
  }
  return *list;
}

}  // namespace engine
