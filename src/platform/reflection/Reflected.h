#pragma once
// Base of every type the reflection registry describes, and the macros that declare and define a
// reflected type. A type is declared in its class body with VANTREL_TYPE(Type, Base) and described in its
// source file with VANTREL_REFLECT(Type) { type.Field(...); type.Method(...); }.

namespace engine {

class TypeInfo;
template <class T>
class TypeBuilder;

class Reflected {
 public:
  using Super = void;
  virtual ~Reflected() = default;
  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const;
};

}  // namespace engine

#define VANTREL_TYPE(Type, Base)                      \
 public:                                              \
  using Super = Base;                                 \
  static const ::engine::TypeInfo& StaticType();      \
  const ::engine::TypeInfo& GetType() const override; \
                                                      \
 private:

// Defines StaticType()/GetType() and opens the body that lists the type's members, in the order they are
// listed by reflection. The body sees the builder as `type`.
#define VANTREL_REFLECT(Type) VANTREL_REFLECT_AS(Type, Type)
// The same for a nested type (Outer::Inner), registered under the plain name `Name`.
#define VANTREL_REFLECT_AS(Type, Name)                                                                          \
  static void VantrelDescribe##Name(::engine::TypeBuilder<Type>& type);                                         \
  const ::engine::TypeInfo& Type::GetType() const { return StaticType(); }                                      \
  const ::engine::TypeInfo& Type::StaticType() {                                                                \
    static const ::engine::TypeInfo& info = ::engine::TypeBuilder<Type>::Define(#Name, &VantrelDescribe##Name); \
    return info;                                                                                                \
  }                                                                                                             \
  static void VantrelDescribe##Name([[maybe_unused]] ::engine::TypeBuilder<Type>& type)
