/*
 * Checks and carries out reflected access to properties, lists, methods and events, and answers
 * lookups on type descriptions. Accessors validate first and then hand the target to a stored
 * std::function, so those callables run only once the checks here have passed. Types are compared
 * by the address of their TypeInfo along the chain of bases. Member lookups use combined lists,
 * built on first request from the declared members plus those of the base, and kept from then on.
 */
#include "platform/reflection/TypeInfo.h"

#include "platform/core/Component.h"
#include "platform/reflection/Reflected.h"

namespace engine {

PropertyInfo::PropertyInfo(std::string name, TypeOfFunction type, const TypeInfo& declaringType, bool isStatic,
                           Getter getter, Setter setter)
    : name_(std::move(name)),
      type_(type),
      declaringType_(&declaringType),
      isStatic_(isStatic),
      getter_(std::move(getter)),
      setter_(std::move(setter)) {}

// Leaves getter_ and setter_ empty, so canRead() and canWrite() are false and GetValue and
// SetValue throw for a list.
PropertyInfo::PropertyInfo(std::string name, TypeOfFunction type, const TypeInfo& declaringType, ListAccess list)
    : name_(std::move(name)), type_(type), declaringType_(&declaringType), isStatic_(false), list_(std::move(list)) {}

void PropertyInfo::CheckTarget(Reflected* target) const {
  // A static property takes any target, null included, and the getter or setter still receives it
  // as passed.
  if (isStatic_) return;
  if (!target) throw ReflectionError("Non-static property requires a target.");
  // The runtime type of the target counts: a property declared on a base works on a derived
  // object, while the reverse throws.
  if (!target->GetType().IsSubclassOf(*declaringType_)) throw ReflectionError("Object does not match target type.");
}

Value PropertyInfo::GetValue(Reflected* target) const {
  // Tested before the target, so a list property read with a null target reports the missing get
  // method, not the missing target.
  if (!getter_) throw ReflectionError("Property get method not found.");
  CheckTarget(target);
  return getter_(target);
}

void PropertyInfo::SetValue(Reflected* target, const Value& value) const {
  if (!setter_) throw ReflectionError("Property set method not found.");
  CheckTarget(target);
  setter_(target, value);
}

void PropertyInfo::CheckList(Reflected* target) const {
  if (!isList()) throw ReflectionError("Property " + name_ + " is not a list.");
  CheckTarget(target);
}

size_t PropertyInfo::GetCount(Reflected* target) const {
  CheckList(target);
  return list_.count(target);
}

Value PropertyInfo::GetElement(Reflected* target, size_t index) const {
  CheckList(target);
  // The count is asked for again on each call, so the limit follows the list as it is now: with 3
  // entries, index 2 passes and 3 throws.
  if (index >= list_.count(target)) throw ReflectionError("Index was out of range.");
  return list_.element(target, index);
}

void PropertyInfo::SetElements(Reflected* target, std::span<const Value> elements) const {
  CheckList(target);
  // Element types are not checked here; a mismatch has to be raised by the assign callable.
  list_.assign(target, elements);
}

MethodInfo::MethodInfo(std::string name, TypeOfFunction result, std::vector<TypeOfFunction> parameters,
                       const TypeInfo& declaringType, bool isStatic, Invoker invoker)
    : name_(std::move(name)),
      returnType_(result),
      parameters_(std::move(parameters)),
      declaringType_(&declaringType),
      isStatic_(isStatic),
      invoker_(std::move(invoker)) {}

Value MethodInfo::Invoke(Reflected* target, std::span<const Value> arguments) const {
  // Only the number of arguments is compared here; matching their types is left to the invoker.
  if (arguments.size() != parameters_.size()) throw ReflectionError("Parameter count mismatch.");
  if (!isStatic_) {
    if (!target) throw ReflectionError("Non-static method requires a target.");
    if (!target->GetType().IsSubclassOf(*declaringType_)) throw ReflectionError("Object does not match target type.");
  }
  return invoker_(target, arguments);
}

EventInfo::EventInfo(std::string name, std::vector<TypeOfFunction> parameters, const TypeInfo& declaringType,
                     Calls calls)
    : name_(std::move(name)),
      parameters_(std::move(parameters)),
      declaringType_(&declaringType),
      calls_(std::move(calls)) {}

std::vector<PersistentCall>& EventInfo::PersistentCalls(Reflected* target) const {
  if (!target) throw ReflectionError("Event " + name_ + " requires a target.");
  if (!target->GetType().IsSubclassOf(*declaringType_)) throw ReflectionError("Object does not match target type.");
  // Hands out the list that calls_ refers to, not a copy, so edits made through the result reach
  // that list.
  return calls_(target);
}

TypeInfo::TypeInfo(std::string name, TypeKind kind, const TypeInfo* base)
    : name_(std::move(name)), kind_(kind), base_(base) {}

bool TypeInfo::IsSubclassOf(const TypeInfo& other) const {
  // The walk starts at this type, which makes a type a subclass of itself. Two TypeInfo objects
  // with the same name are still unrelated.
  for (const TypeInfo* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

const int32_t* TypeInfo::EnumValue(std::string_view name) const {
  // A pointer is returned so that an enumerator of value 0 can be told from an unknown name. With
  // duplicate names the first one wins.
  for (const auto& e : enumerators_)
    if (e.name == name) return &e.value;
  return nullptr;
}

void TypeInfo::Flatten() const {
  // The lists are built once, so members must be declared before the first query; later additions
  // would not show up.
  if (flattened_) return;
  for (const auto& p : declaredProperties_) properties_.push_back(p.get());
  for (const auto& m : declaredMethods_) methods_.push_back(m.get());
  for (const auto& e : declaredEvents_) events_.push_back(e.get());
  if (base_) {
    // Asking the base flattens it first, so its list already holds its own bases. For C derived
    // from B derived from A the order is C, B, A.
    const auto& baseProperties = base_->properties();
    properties_.insert(properties_.end(), baseProperties.begin(), baseProperties.end());
    const auto& baseMethods = base_->methods();
    methods_.insert(methods_.end(), baseMethods.begin(), baseMethods.end());
    const auto& baseEvents = base_->events();
    events_.insert(events_.end(), baseEvents.begin(), baseEvents.end());
  }
  flattened_ = true;
}

const std::vector<const PropertyInfo*>& TypeInfo::properties() const {
  Flatten();
  return properties_;
}

const std::vector<const MethodInfo*>& TypeInfo::methods() const {
  Flatten();
  return methods_;
}

const std::vector<const EventInfo*>& TypeInfo::events() const {
  Flatten();
  return events_;
}

const PropertyInfo* TypeInfo::GetProperty(std::string_view name) const {
  // Declared members come first, so a property hides one of the same name in a base.
  for (const PropertyInfo* p : properties())
    if (p->name() == name) return p;
  return nullptr;
}

const EventInfo* TypeInfo::GetEvent(std::string_view name) const {
  for (const EventInfo* e : events())
    if (e->name() == name) return e;
  return nullptr;
}

std::unique_ptr<Component> TypeInfo::Create() const { return factory_ ? factory_() : nullptr; }

}  // namespace engine
