/*
 * Turns member pointers, functions and lambdas into type-erased closures over Reflected* and
 * Value, and stores them in a TypeInfo. Define creates the TypeInfo, lets the describe function
 * add members through the builder, then registers the finished result. FunctionTraits works out
 * return and parameter types at compile time, and ToValue and FromValue convert at the boundary
 * when a closure runs. Member types are handed on as functions instead of being resolved here, so
 * two classes can mention each other without one needing the other's description first.
 */
#pragma once
// Describes a reflected type's members from member pointers and functions; used inside VANTREL_REFLECT.
// Members are listed in the order they are added.

#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/reflection/PersistentEvent.h"
#include "platform/reflection/TypeOf.h"
#include "platform/reflection/TypeRegistry.h"

namespace engine {

namespace detail {

// A lambda is analysed through its call operator, so it needs exactly one: a generic lambda does
// not compile here.
template <class F>
struct FunctionTraits : FunctionTraits<decltype(&F::operator())> {};  // lambdas
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
  using Return = R;
  using Args = std::tuple<A...>;
  // Method() uses this flag to choose between a call on the target and a plain call.
  static constexpr bool isMember = false;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...)> {
  using Return = R;
  using Args = std::tuple<A...>;
  using Class = C;
  static constexpr bool isMember = true;
};
// Const and noexcept are part of a member function's type, so each combination needs its own
// match; the traits themselves are inherited unchanged.
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...)> {};

// Strips references and const first, so const Vector3& and Vector3 share one description.
template <class T>
const TypeInfo& TypeOfDecayed() {
  return TypeOf<std::remove_cvref_t<T>>();
}

// Expands in index order: parameters (float, const Vector3&) give the functions for float and
// Vector3, and an empty list gives an empty vector.
template <class Tuple, size_t... I>
std::vector<TypeOfFunction> ParameterTypes(std::index_sequence<I...>) {
  return {&TypeOfDecayed<std::tuple_element_t<I, Tuple>>...};
}

// A void result cannot be passed to ToValue, so such a call runs and yields an empty Value.
template <class R, class Call>
Value CallAndBox(Call&& call) {
  if constexpr (std::is_void_v<R>) {
    call();
    return {};
  } else {
    return ToValue(call());
  }
}

}  // namespace detail

// A short-lived helper that exists only while Define runs. The closures it stores capture the
// member pointer or function, never the builder, so they stay valid after it is gone.
template <class T>
class TypeBuilder {
 public:
  // Builds the TypeInfo of T once; called by VANTREL_REFLECT.
  static const TypeInfo& Define(const char* name, void (*describe)(TypeBuilder<T>&)) {
    const TypeInfo* base = nullptr;
    // Asking for the base's StaticType() describes and registers the base before this type. A
    // Super of void leaves the pointer null.
    if constexpr (!std::is_void_v<typename T::Super>) base = &T::Super::StaticType();
    auto info = std::make_unique<TypeInfo>(name, TypeKind::Class, base);
    // Only concrete components with a default constructor get a factory; for the others, new T()
    // would not compile.
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info->factory_ = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder builder(*info);
    // This runs while T's StaticType() is still initialising its static, so a describe function
    // must not call that StaticType() itself: re-entering the initialisation is undefined.
    describe(builder);
    return TypeRegistry::Add(std::move(info));
  }

  // A public data member, read and write.
  template <class V>
  TypeBuilder& Field(std::string name, V T::*member) {
    return Add(
        std::move(name), &detail::TypeOfDecayed<V>, false,
        [member](Reflected* target) { return ToValue(Self(target)->*member); },
        [member](Reflected* target, const Value& v) { Self(target)->*member = FromValue<V>(v); });
  }
  // A list data member (std::vector), read and written element by element.
  template <class E>
  TypeBuilder& Field(std::string name, std::vector<E> T::*member) {
    using Element = ListElement<E>;
    // The three functions give the size, read one entry and replace the whole list. Reading does
    // not check the index, so it must be below the size.
    PropertyInfo::ListAccess list{
        [member](Reflected* target) { return (Self(target)->*member).size(); },
        [member](Reflected* target, size_t index) { return Element::In((Self(target)->*member)[index]); },
        [member](Reflected* target, std::span<const Value> values) {
          std::vector<E> entries;
          entries.reserve(values.size());
          for (const Value& v : values) entries.push_back(Element::Out(v));  // converts all before replacing
          Self(target)->*member = std::move(entries);
        }};
    // Bypasses Add, which takes a getter and setter for a whole value instead of list access.
    info_.declaredProperties_.push_back(std::make_unique<PropertyInfo>(
        std::move(name), &detail::TypeOfDecayed<std::vector<E>>, info_, std::move(list)));
    return *this;
  }
  // A read-only data member.
  template <class V>
  TypeBuilder& ReadOnlyField(std::string name, V T::*member) {
    return Add(
        std::move(name), &detail::TypeOfDecayed<V>, false,
        [member](Reflected* target) { return ToValue(Self(target)->*member); }, nullptr);
  }
  // A property from a getter and an optional setter (member functions or lambdas taking T&).
  template <class G>
  TypeBuilder& Property(std::string name, G getter) {
    using V = typename detail::FunctionTraits<G>::Return;
    // std::invoke accepts both forms of getter: a member function is called on the object, a
    // lambda receives it as its argument.
    return Add(
        std::move(name), &detail::TypeOfDecayed<V>, false,
        [getter](Reflected* target) { return ToValue(std::invoke(getter, *Self(target))); }, nullptr);
  }
  // The value type comes from the getter, without reference or const: a getter returning const
  // std::string& makes the setter's input a std::string.
  template <class G, class S>
  TypeBuilder& Property(std::string name, G getter, S setter) {
    using V = std::remove_cvref_t<typename detail::FunctionTraits<G>::Return>;
    return Add(
        std::move(name), &detail::TypeOfDecayed<V>, false,
        [getter](Reflected* target) { return ToValue(std::invoke(getter, *Self(target))); },
        [setter](Reflected* target, const Value& v) { std::invoke(setter, *Self(target), FromValue<V>(v)); });
  }
  // A static variable, read and write.
  template <class V>
  TypeBuilder& StaticField(std::string name, V* variable) {
    // The target is ignored, and only the address is captured, so the variable must outlive the
    // registered type.
    return Add(
        std::move(name), &detail::TypeOfDecayed<V>, true, [variable](Reflected*) { return ToValue(*variable); },
        [variable](Reflected*, const Value& v) { *variable = FromValue<V>(v); });
  }
  template <class G>
  TypeBuilder& StaticProperty(std::string name, G getter) {
    using V = typename detail::FunctionTraits<G>::Return;
    return Add(
        std::move(name), &detail::TypeOfDecayed<V>, true, [getter](Reflected*) { return ToValue(getter()); }, nullptr);
  }
  template <class G, class S>
  TypeBuilder& StaticProperty(std::string name, G getter, S setter) {
    using V = std::remove_cvref_t<typename detail::FunctionTraits<G>::Return>;
    return Add(
        std::move(name), &detail::TypeOfDecayed<V>, true, [getter](Reflected*) { return ToValue(getter()); },
        [setter](Reflected*, const Value& v) { setter(FromValue<V>(v)); });
  }

  // A public method: a member function of T, or a static function when `function` is a plain function.
  template <class F>
  TypeBuilder& Method(std::string name, F function) {
    using Traits = detail::FunctionTraits<F>;
    using Args = typename Traits::Args;
    constexpr size_t count = std::tuple_size_v<Args>;
    auto parameters = detail::ParameterTypes<Args>(std::make_index_sequence<count>{});
    // The index sequence carries the parameter count into the call: two parameters unpack as
    // arguments 0 and 1.
    MethodInfo::Invoker invoker = [function](Reflected* target, std::span<const Value> arguments) {
      return Invoke<Traits>(function, target, arguments, std::make_index_sequence<count>{});
    };
    info_.declaredMethods_.push_back(
        std::make_unique<MethodInfo>(std::move(name), &detail::TypeOfDecayed<typename Traits::Return>,
                                     std::move(parameters), info_, !Traits::isMember, std::move(invoker)));
    return *this;
  }

  // An event that content binds handlers to, with the parameters it tells its listeners.
  template <class... A>
  TypeBuilder& Event(std::string name, PersistentEvent<A...> T::*member) {
    // The accessor returns the object's own vector by reference, so handlers added through it are
    // the ones the event calls.
    info_.declaredEvents_.push_back(
        std::make_unique<EventInfo>(std::move(name), std::vector<TypeOfFunction>{&detail::TypeOfDecayed<A>...}, info_,
                                    [member](Reflected* target) -> std::vector<PersistentCall>& {
                                      return (Self(target)->*member).persistentCalls;
                                    }));
    return *this;
  }

  // Enumerators are not members; an enumeration is declared with VANTREL_DEFINE_ENUM.

 private:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // The cast is unchecked: the target must really be a T or derived from it.
  static T* Self(Reflected* target) { return static_cast<T*>(target); }

  // The span must hold at least one value per parameter, since each is read by index. All
  // conversions finish before the function is entered, so one that throws leaves it uncalled.
  // Converted temporaries last until the call ends, which keeps const reference parameters valid.
  template <class Traits, class F, size_t... I>
  static Value Invoke(F function, Reflected* target, std::span<const Value> arguments, std::index_sequence<I...>) {
    using Args = typename Traits::Args;
    using R = typename Traits::Return;
    if constexpr (Traits::isMember)
      return detail::CallAndBox<R>([&] {
        return (Self(target)->*function)(
            FromValue<std::remove_cvref_t<std::tuple_element_t<I, Args>>>(arguments[I])...);
      });
    else
      return detail::CallAndBox<R>(
          [&] { return function(FromValue<std::remove_cvref_t<std::tuple_element_t<I, Args>>>(arguments[I])...); });
  }

  TypeBuilder& Add(std::string name, TypeOfFunction type, bool isStatic, PropertyInfo::Getter getter,
                   PropertyInfo::Setter setter) {
    info_.declaredProperties_.push_back(
        std::make_unique<PropertyInfo>(std::move(name), type, info_, isStatic, std::move(getter), std::move(setter)));
    return *this;
  }

  // Refers to the object owned by Define's unique_ptr; moving that pointer into the registry does
  // not move the object.
  TypeInfo& info_;
};

}  // namespace engine
