#pragma once
// Runtime description of a type: its name, kind, base, and its public properties, methods and events in a
// stable order (members declared on the type first, then those of its bases), statics included.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflection/Value.h"

namespace engine {

class Component;
class Reflected;
struct PersistentCall;

// A failed get, set or invoke; what() is the description the caller reports.
class ReflectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TypeKind : uint8_t {
  Void,
  Bool,
  Int,
  UInt,
  Float,
  Double,
  Char,
  String,
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Color,
  Enum,
  Class,
  List
};

using TypeOfFunction = const TypeInfo& (*)();

class PropertyInfo {
 public:
  using Getter = std::function<Value(Reflected*)>;
  using Setter = std::function<void(Reflected*, const Value&)>;
  // A list property (a std::vector field) is read and written element by element; its whole value has
  // no Value form, so GetValue and SetValue refuse it.
  struct ListAccess {
    std::function<size_t(Reflected*)> count;
    std::function<Value(Reflected*, size_t)> element;
    std::function<void(Reflected*, std::span<const Value>)> assign;
  };

  PropertyInfo(std::string name, TypeOfFunction type, const TypeInfo& declaringType, bool isStatic, Getter getter,
               Setter setter);
  PropertyInfo(std::string name, TypeOfFunction type, const TypeInfo& declaringType, ListAccess list);

  const std::string& name() const { return name_; }
  const TypeInfo& propertyType() const { return type_(); }
  const TypeInfo& declaringType() const { return *declaringType_; }
  bool isStatic() const { return isStatic_; }
  bool canRead() const { return static_cast<bool>(getter_); }
  bool canWrite() const { return static_cast<bool>(setter_); }

  // Throw ReflectionError on a missing target, a wrong target type, a read-only property or a value of
  // the wrong type. An empty value sets the type's default (or null).
  Value GetValue(Reflected* target) const;
  void SetValue(Reflected* target, const Value& value) const;

  // List properties only (propertyType() of kind List); ReflectionError otherwise, on an index past the
  // end, or on an element of the wrong type (the list is then left as it was).
  bool isList() const { return static_cast<bool>(list_.count); }
  size_t GetCount(Reflected* target) const;
  Value GetElement(Reflected* target, size_t index) const;
  // Replaces the whole list; an empty value is a null entry.
  void SetElements(Reflected* target, std::span<const Value> elements) const;

 private:
  void CheckTarget(Reflected* target) const;
  void CheckList(Reflected* target) const;

  std::string name_;
  TypeOfFunction type_;
  const TypeInfo* declaringType_;
  bool isStatic_;
  Getter getter_;
  Setter setter_;
  ListAccess list_;
};

class MethodInfo {
 public:
  using Invoker = std::function<Value(Reflected*, std::span<const Value>)>;

  MethodInfo(std::string name, TypeOfFunction result, std::vector<TypeOfFunction> parameters,
             const TypeInfo& declaringType, bool isStatic, Invoker invoker);

  const std::string& name() const { return name_; }
  const TypeInfo& returnType() const { return returnType_(); }
  size_t parameterCount() const { return parameters_.size(); }
  const TypeInfo& parameterType(size_t index) const { return parameters_[index](); }
  const TypeInfo& declaringType() const { return *declaringType_; }
  bool isStatic() const { return isStatic_; }

  // Throws ReflectionError on a wrong argument count or kind; exceptions from the method itself pass
  // through as they are.
  Value Invoke(Reflected* target, std::span<const Value> arguments) const;

 private:
  std::string name_;
  TypeOfFunction returnType_;
  std::vector<TypeOfFunction> parameters_;
  const TypeInfo* declaringType_;
  bool isStatic_;
  Invoker invoker_;
};

// A notification of a component that content binds handlers to (a button's click, a text field's submit);
// its parameters are what it tells its listeners.
class EventInfo {
 public:
  using Calls = std::function<std::vector<PersistentCall>&(Reflected*)>;

  EventInfo(std::string name, std::vector<TypeOfFunction> parameters, const TypeInfo& declaringType, Calls calls);

  const std::string& name() const { return name_; }
  size_t parameterCount() const { return parameters_.size(); }
  const TypeInfo& parameterType(size_t index) const { return parameters_[index](); }
  const TypeInfo& declaringType() const { return *declaringType_; }

  // The handlers bound to this event of `target`; ReflectionError for a missing target or one of another
  // type.
  std::vector<PersistentCall>& PersistentCalls(Reflected* target) const;

 private:
  std::string name_;
  std::vector<TypeOfFunction> parameters_;
  const TypeInfo* declaringType_;
  Calls calls_;
};

class TypeInfo {
 public:
  TypeInfo(std::string name, TypeKind kind, const TypeInfo* base = nullptr);
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  const std::string& name() const { return name_; }
  TypeKind kind() const { return kind_; }
  const TypeInfo* base() const { return base_; }
  bool IsSubclassOf(const TypeInfo& other) const;  // true for the type itself too
  bool isValueType() const { return kind_ != TypeKind::Class && kind_ != TypeKind::String; }

  // Integer range for Int and UInt kinds.
  int64_t minimum() const { return minimum_; }
  uint64_t maximum() const { return maximum_; }

  // Enumerators in declared order (Enum kind).
  struct Enumerator {
    std::string name;
    int32_t value;
  };
  const std::vector<Enumerator>& enumerators() const { return enumerators_; }
  // The type of the entries (List kind), else null.
  const TypeInfo* elementType() const { return elementType_; }
  // Value of an enumerator by name, or nullptr.
  const int32_t* EnumValue(std::string_view name) const;

  // Declared members first, then those of the base, recursively.
  const std::vector<const PropertyInfo*>& properties() const;
  const std::vector<const MethodInfo*>& methods() const;
  const std::vector<const EventInfo*>& events() const;
  const PropertyInfo* GetProperty(std::string_view name) const;
  const EventInfo* GetEvent(std::string_view name) const;

  // Components that can be added by type name (content loading) have a factory.
  bool canCreate() const { return static_cast<bool>(factory_); }
  std::unique_ptr<Component> Create() const;

 private:
  template <class T>
  friend class TypeBuilder;
  friend class BuiltinTypes;

  std::string name_;
  TypeKind kind_;
  const TypeInfo* base_;
  int64_t minimum_ = 0;
  uint64_t maximum_ = 0;
  std::vector<Enumerator> enumerators_;
  const TypeInfo* elementType_ = nullptr;
  std::vector<std::unique_ptr<PropertyInfo>> declaredProperties_;
  std::vector<std::unique_ptr<MethodInfo>> declaredMethods_;
  std::vector<std::unique_ptr<EventInfo>> declaredEvents_;
  std::function<std::unique_ptr<Component>()> factory_;
  mutable std::vector<const PropertyInfo*> properties_;
  mutable std::vector<const MethodInfo*> methods_;
  mutable std::vector<const EventInfo*> events_;
  mutable bool flattened_ = false;

  void Flatten() const;
};

}  // namespace engine
