/*
 * Turns JSON text into game objects, components and asset properties through the reflection
 * registry. The Build functions parse the text, then run one Builder over it in two passes. The
 * first creates the objects and sets plain values, and queues what may name another object:
 * references by path, lists and event handlers. The second, ResolveReferences, empties those
 * queues once the whole tree stands, so it has to come after the first. Problems are logged with
 * the label and the JSON pointer, and the walk goes on with the next key or entry, so a document
 * with bad fields still yields its objects.
 */
#include "platform/content/ContentLoader.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/components/AudioClip.h"
#include "platform/components/Material.h"
#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/math/ColorUtility.h"
#include "platform/reflection/PersistentCall.h"
#include "platform/reflection/TypeOf.h"
#include "platform/reflection/TypeRegistry.h"
#include "platform/services/Debug.h"

namespace engine {
namespace {

using json = nlohmann::json;

// An object reference by path inside the document, resolved once every object exists.
struct PendingReference {
  Ref<Object> target;
  const PropertyInfo* property;
  // Still the text as written, with a "#Component" suffix if there was one; ResolveReferences
  // splits it.
  std::string path;
  std::string pointer;
};

// A list property, set once every object exists since its entries may name objects of the document.
struct PendingList {
  Ref<Object> target;
  const PropertyInfo* property;
  // A copy, not a reference: ApplyAsset walks a local json that is gone by the time the lists are
  // set.
  json entries;
  std::string pointer;
};

// A component's "events": handlers on objects of the document, bound once every object exists.
struct PendingEvents {
  Ref<Component> source;
  json events;
  std::string pointer;
};

// Serves one document: the label and the three queues belong to it. Without a final
// ResolveReferences, queued references, lists and handlers are silently dropped with the Builder.
class Builder {
 public:
  explicit Builder(std::string label) : label_(std::move(label)) {}

  // Only logs, so the caller still has to skip the value or return. Label "a.json" with pointer
  // "/objects/0/layer" prints "Content: a.json: /objects/0/layer: expected an integer"; an empty
  // pointer, the document itself, prints as "/".
  void Error(const std::string& pointer, const std::string& problem) {
    Debug::LogError("Content: " + label_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + problem);
  }

  // Calls itself for children and returns null only when the node is not a JSON object. A bad key
  // costs that key alone, and the object is still returned.
  GameObject* BuildObject(const json& node, const std::string& pointer) {
    if (!node.is_object()) {
      Error(pointer, "expected an object");
      return nullptr;
    }
    Engine& engine = Engine::current();
    // Read ahead of the loop because NewObject needs the name at once. A missing or non-text name
    // falls back to "GameObject"; the loop below only reports the wrong type.
    const auto name = node.find("name");
    GameObject* object =
        engine.NewObject(name != node.end() && name->is_string() ? name->get<std::string>() : "GameObject");
    Transform* transform = object->transform();
    // nlohmann::json keeps object keys sorted, so they arrive alphabetically and not as written:
    // "children" and "components" are built before "position" is applied. Nothing here may count
    // on the order in the document.
    for (const auto& [key, value] : node.items()) {
      const std::string at = pointer + "/" + key;
      if (key == "name") {
        if (!value.is_string()) Error(at, "expected a text");
      } else if (key == "tag") {
        if (value.is_string())
          object->SetTag(value.get<std::string>());
        else
          Error(at, "expected a text");
      } else if (key == "active") {
        if (value.is_boolean())
          object->SetActive(value.get<bool>());
        else
          Error(at, "expected true or false");
      } else if (key == "static") {
        if (value.is_boolean())
          object->isStatic = value.get<bool>();
        else
          Error(at, "expected true or false");
      } else if (key == "layer") {
        if (value.is_number_integer())
          object->layer = value.get<int>();
        else
          Error(at, "expected an integer");
      } else if (key == "position") {
        // Convert gives an empty Value both for a misfit, which it has logged, and for a JSON
        // null, which it has not. Either way the transform keeps the position it had.
        Value v = Convert(value, BuiltinTypes::Vector3(), at);
        if (!v.isNone()) transform->SetLocalPosition(*v.get<Vector3>());
      } else if (key == "rotation") {
        Value v = Convert(value, BuiltinTypes::Quaternion(), at);
        if (!v.isNone()) transform->SetLocalRotation(*v.get<Quaternion>());
      } else if (key == "scale") {
        Value v = Convert(value, BuiltinTypes::Vector3(), at);
        if (!v.isNone()) transform->SetLocalScale(*v.get<Vector3>());
      } else if (key == "components") {
        if (!value.is_array()) {
          Error(at, "expected a list");
          continue;
        }
        for (size_t i = 0; i < value.size(); ++i) BuildComponent(object, value[i], at + "/" + std::to_string(i));
      } else if (key == "children") {
        if (!value.is_array()) {
          Error(at, "expected a list");
          continue;
        }
        // The child is complete, with its own children and local position, before it is parented.
        // An entry that is not an object was logged by the inner call and is left out.
        for (size_t i = 0; i < value.size(); ++i)
          if (GameObject* child = BuildObject(value[i], at + "/" + std::to_string(i)))
            child->transform()->SetParent(transform, false);
      } else {
        Error(at, "unknown key");
      }
    }
    return object;
  }

  void BuildComponent(GameObject* object, const json& node, const std::string& pointer) {
    // The contains test must come before node["type"]: on a const json, operator[] with a missing
    // key is undefined behaviour.
    if (!node.is_object() || !node.contains("type") || !node["type"].is_string()) {
      Error(pointer, "expected an object with a \"type\" text");
      return;
    }
    const std::string typeName = node["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    // A type the registry knows but cannot create is reported just like an unknown one, and
    // nothing is added to the object.
    if (!type || !type->canCreate()) {
      Error(pointer + "/type", "unknown component type " + typeName);
      return;
    }
    Component* component = object->AddComponent(*type);
    for (const auto& [key, value] : node.items()) {
      const std::string at = pointer + "/" + key;
      if (key == "type") continue;
      if (key == "properties") {
        if (value.is_object())
          ApplyProperties(component, *type, value, at);
        else
          Error(at, "expected an object");
      } else if (key == "events") {
        if (value.is_object())
          events_.push_back({Ref<Component>(component), value, at});
        else
          Error(at, "expected an object of event names");
      } else {
        Error(at, "unknown key");
      }
    }
  }

  // Tries the cases in a fixed order: list, inline object, reference text, plain value. The try
  // block sits inside the loop, so a setter that throws loses one property and the rest are still
  // applied.
  void ApplyProperties(Reflected* target, const TypeInfo& type, const json& node, const std::string& pointer) {
    for (const auto& [name, value] : node.items()) {
      const std::string at = pointer + "/" + name;
      const PropertyInfo* property = type.GetProperty(name);
      if (!property) {
        Error(at, "no property " + name + " on " + type.name());
        continue;
      }
      const TypeInfo& propertyType = property->propertyType();
      try {
        if (property->isList()) {
          if (value.is_array())
            lists_.push_back({Ref<Object>(dynamic_cast<Object*>(target)), property, value, at});
          else
            Error(at, "expected a list");
          continue;
        }
        // Goes down into the held object under its runtime type, so fields of a derived class can
        // be set too. The outer property is never assigned, which is why this comes before the
        // canWrite check and works on a read-only property.
        if (propertyType.kind() == TypeKind::Class && value.is_object()) {
          // An inline object sets the fields of the value the property already holds (a material).
          Value current = property->GetValue(target);
          const auto* inner = current.get<Reflected*>();
          if (!inner || !*inner) {
            Error(at, name + " holds no object to set fields on");
            continue;
          }
          ApplyProperties(*inner, (*inner)->GetType(), value, at);
          continue;
        }
        if (propertyType.kind() == TypeKind::Class && value.is_string()) {
          const std::string text = value.get<std::string>();
          // "@" marks a resource, which can be loaded at once: "@Ball" asks for the resource
          // "Ball". Text without it is a path in this document, whose object may not exist yet, so
          // it waits in pending_.
          if (!text.empty() && text[0] == '@') {
            if (IsAssetType(propertyType))
              SetAsset(target, property, text.substr(1), at);
            else
              SetReference(target, property, ResolveTemplate(text.substr(1), at), at);
          } else {
            auto* object = dynamic_cast<Object*>(target);
            pending_.push_back({Ref<Object>(object), property, text, at});
          }
          continue;
        }
        if (!property->canWrite()) {
          Error(at, name + " is read-only");
          continue;
        }
        Value converted = Convert(value, propertyType, at);
        // An empty result means either a failed conversion or a JSON null. The is_null test tells
        // them apart: null is passed on to the setter as an empty Value, while a failure leaves
        // the property untouched.
        if (!converted.isNone() || value.is_null()) property->SetValue(target, converted);
      } catch (const std::exception& e) {
        Error(at, e.what());
      }
    }
  }

  // The second pass: single references first, then lists, then events. `roots` are the objects
  // that paths are searched from; with none, as for an asset, a path into the document is logged
  // as not found. The queues are cleared so that another call would not apply them twice.
  void ResolveReferences(const std::vector<GameObject*>& roots) {
    for (const auto& pending : pending_) {
      Object* target = pending.target.get();
      // The Ref no longer leads to an object, so there is nothing to set and no error to report.
      if (!target) continue;
      std::string path = pending.path;
      std::string componentName;
      // "Root/Arm#Light" has its '#' at 8, so the path becomes "Root/Arm" and componentName
      // "Light". Without a '#' the name stays empty and the property's type decides what is taken
      // from the object.
      if (auto hash = path.find('#'); hash != std::string::npos) {
        componentName = path.substr(hash + 1);
        path.resize(hash);
      }
      GameObject* found = FindInDocument(roots, path);
      if (!found) {
        Error(pending.pointer, "no object at " + pending.path + " in this document");
        continue;
      }
      SetReference(target, pending.property, found, pending.pointer, componentName);
    }
    pending_.clear();
    for (const auto& list : lists_) {
      if (Object* target = list.target.get()) SetList(target, list, roots);
    }
    lists_.clear();
    // Last, so setting the document's values calls no handler.
    for (const auto& pending : events_) {
      if (Component* source = pending.source.get()) BindEvents(*source, pending, roots);
    }
    events_.clear();
  }

  // The keys of an asset document: its name and its reflected properties.
  void ApplyAsset(Object& asset, const json& node) {
    for (const auto& [key, value] : node.items()) {
      if (key != "name") continue;
      if (value.is_string())
        asset.SetName(value.get<std::string>());
      else
        Error("/name", "expected a text");
    }
    // Works on a copy without "name", which was handled above and would otherwise be looked up as
    // a reflected property. The empty pointer makes errors start at the top, as in "/color".
    json properties = node;
    properties.erase("name");
    ApplyProperties(&asset, asset.GetType(), properties, "");
  }

 private:
  GameObject* ResolveTemplate(const std::string& path, const std::string& pointer) {
    GameObject* found = Resources::LoadTemplate(path);
    if (!found) Error(pointer, "no template " + path);
    return found;
  }

  // Decides how "@path" is read: these two types load an asset, and other class types load a
  // template. A further asset type needs a branch here and in ResolveAsset, or its paths are
  // looked up as templates.
  static bool IsAssetType(const TypeInfo& type) {
    return type.IsSubclassOf(Material::StaticType()) || type.IsSubclassOf(AudioClip::StaticType());
  }

  Object* ResolveAsset(const TypeInfo& type, const std::string& path, const std::string& pointer) {
    Object* asset = nullptr;
    if (type.IsSubclassOf(Material::StaticType()))
      asset = Resources::LoadMaterial(path);
    else if (type.IsSubclassOf(AudioClip::StaticType()))
      asset = Resources::LoadAudioClip(path);
    // Resources has already logged a missing file; this line adds the place in the document that
    // asked for it.
    if (!asset) Error(pointer, "no " + type.name() + " " + path);
    return asset;
  }

  // Has no try of its own, since its caller ApplyProperties catches what the setter throws.
  void SetAsset(Reflected* target, const PropertyInfo* property, const std::string& path, const std::string& pointer) {
    if (Object* asset = ResolveAsset(property->propertyType(), path, pointer))
      property->SetValue(target, Value(asset->GetType(), asset));
  }

  // The object or component an entry names, as a value of `wanted`; empty (error logged) when none fits.
  Value Referenced(GameObject* object, const TypeInfo& wanted, const std::string& componentName,
                   const std::string& pointer) {
    // The callers log a missing object themselves, so a second error line is avoided here.
    if (!object) return Value();
    Reflected* value = nullptr;
    // The object itself is the answer only when the wanted type accepts a GameObject and no
    // component was named. Otherwise a component is looked up, by name if one is given and by the
    // wanted type if not.
    if (GameObject::StaticType().IsSubclassOf(wanted) && componentName.empty()) {
      value = object;
    } else {
      Component* component = componentName.empty() ? object->GetComponent(wanted) : object->GetComponent(componentName);
      // A component found by name may be of an unrelated type, so it has to pass the type test as
      // well.
      if (component && component->GetType().IsSubclassOf(wanted)) value = component;
    }
    if (!value) {
      Error(pointer, object->name() + " has no " + (componentName.empty() ? wanted.name() : componentName));
      return Value();
    }
    return Value(value->GetType(), value);
  }

  // One entry of a list property. A bad entry stays in the list as a null entry (after its error line),
  // so the positions of the others, which may be ids shared with a server, do not move.
  Value ListEntry(const json& entry, const TypeInfo& type, const std::vector<GameObject*>& roots,
                  const std::string& pointer) {
    // Numbers, texts and the like need no lookup. For a class type, a null entry becomes an empty
    // Value without an error, and an inline object is refused by Convert, because an entry has no
    // existing object whose fields could be set.
    if (type.kind() != TypeKind::Class || !entry.is_string()) return Convert(entry, type, pointer);
    std::string path = entry.get<std::string>();
    if (!path.empty() && path[0] == '@') {
      if (IsAssetType(type)) {
        Object* asset = ResolveAsset(type, path.substr(1), pointer);
        return asset ? Value(asset->GetType(), asset) : Value();
      }
      // A '#' after "@" is not split off: the whole rest is the template path, and the element
      // type alone picks the component.
      return Referenced(ResolveTemplate(path.substr(1), pointer), type, "", pointer);
    }
    std::string componentName;
    if (auto hash = path.find('#'); hash != std::string::npos) {
      componentName = path.substr(hash + 1);
      path.resize(hash);
    }
    GameObject* found = FindInDocument(roots, path);
    if (!found) Error(pointer, "no object at " + entry.get<std::string>() + " in this document");
    return Referenced(found, type, componentName, pointer);
  }

  // Converts the entries first and hands them over in one SetElements call, so the property never
  // receives them one at a time. The element type is there to dereference because only list
  // properties are queued.
  void SetList(Object* target, const PendingList& list, const std::vector<GameObject*>& roots) {
    const TypeInfo& type = *list.property->propertyType().elementType();
    std::vector<Value> entries;
    for (size_t i = 0; i < list.entries.size(); ++i)
      entries.push_back(ListEntry(list.entries[i], type, roots, list.pointer + "/" + std::to_string(i)));
    try {
      list.property->SetElements(target, entries);
    } catch (const std::exception& e) {
      Error(list.pointer, e.what());
    }
  }

  // Appends to the calls the event already has, in the order of the JSON list. A handler that
  // cannot be bound adds nothing, unlike a bad list entry, which keeps its place as null.
  void BindEvents(Component& source, const PendingEvents& pending, const std::vector<GameObject*>& roots) {
    const TypeInfo& type = source.GetType();
    for (const auto& [name, handlers] : pending.events.items()) {
      const std::string at = pending.pointer + "/" + name;
      const EventInfo* event = type.GetEvent(name);
      if (!event) {
        Error(at, "no event " + name + " on " + type.name());
        continue;
      }
      if (!handlers.is_array()) {
        Error(at, "expected a list of handlers");
        continue;
      }
      for (size_t i = 0; i < handlers.size(); ++i)
        if (auto call = Handler(*event, source, handlers[i], roots, at + "/" + std::to_string(i)))
          event->PersistentCalls(&source).push_back(*call);
    }
  }

  // One handler: {"object": path, "component": type name, "method": name}.
  std::optional<PersistentCall> Handler(const EventInfo& event, Component& source, const json& node,
                                        const std::vector<GameObject*>& roots, const std::string& pointer) {
    static constexpr const char* kKeys[] = {"object", "component", "method"};
    const auto text = [&node](const char* key) { return node.contains(key) && node[key].is_string(); };
    // is_object is tested first and `text` checks contains before node[key], so a number, a list
    // or a missing key ends in this error and never in an invalid access.
    if (!node.is_object() || !text("object") || !text("component") || !text("method")) {
      Error(pointer, "expected {\"object\": path, \"component\": type, \"method\": name}");
      return std::nullopt;
    }
    // Extra keys are reported, but the handler is still bound.
    for (const auto& [key, value] : node.items())
      if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
        Error(pointer + "/" + key, "unknown key");
    const std::string path = node["object"].get<std::string>();
    const std::string componentName = node["component"].get<std::string>();
    const std::string methodName = node["method"].get<std::string>();
    GameObject* object = FindInDocument(roots, path);
    if (!object) {
      Error(pointer + "/object", "no object at " + path + " in this document");
      return std::nullopt;
    }
    Component* target = object->GetComponent(componentName);
    if (!target) {
      Error(pointer + "/component", object->name() + " has no " + componentName);
      return std::nullopt;
    }
    const TypeInfo& targetType = target->GetType();
    const MethodInfo* named = nullptr;
    // Methods may share a name, so each match is offered to Bind and the first one it accepts
    // wins. `named` remembers the last refused one, which separates "no such method" from "wrong
    // parameters" in the errors below.
    for (const MethodInfo* method : targetType.methods()) {
      if (method->name() != methodName) continue;
      if (auto call = PersistentCall::Bind(event, source, *target, *method)) return call;
      named = method;
    }
    if (!named) {
      Error(pointer + "/method", "no method " + methodName + " on " + targetType.name());
      return std::nullopt;
    }
    // The return type is spelled out because a plain lambda would return a copy of the TypeInfo
    // instead of a reference.
    const auto methodTakes = [named](size_t i) -> const TypeInfo& { return named->parameterType(i); };
    const auto eventGives = [&event](size_t i) -> const TypeInfo& { return event.parameterType(i); };
    Error(pointer + "/method", targetType.name() + "." + methodName + " takes " +
                                   TypeList(named->parameterCount(), methodTakes) + "; " + event.name() + " of " +
                                   source.GetType().name() + " gives " + TypeList(event.parameterCount(), eventGives) +
                                   ", the control or its object");
    return std::nullopt;
  }

  // "(Int32, String)".
  template <class TypeAt>
  static std::string TypeList(size_t count, TypeAt typeAt) {
    std::string list = "(";
    // The separator goes before every name but the first: two types give "(Int32, String)" and
    // none gives "()".
    for (size_t i = 0; i < count; ++i) list += (i ? ", " : "") + typeAt(i).name();
    return list + ")";
  }

  // Paths start at a root's name, not at the object that holds the reference. "Root/Arm/Hand" is
  // cut at 4 into the root "Root" and "Arm/Hand" for Transform::Find. Roots may share a name: if
  // the rest is not found under the first, the next one is tried.
  static GameObject* FindInDocument(const std::vector<GameObject*>& roots, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    for (GameObject* root : roots) {
      if (root->name() != rootName) continue;
      if (slash == std::string::npos) return root;
      if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
  }

  // Catches the setter's exceptions itself, because ResolveReferences calls it outside any try
  // block. When nothing fits, the property keeps its value.
  void SetReference(Reflected* target, const PropertyInfo* property, GameObject* object, const std::string& pointer,
                    const std::string& componentName = "") {
    const Value value = Referenced(object, property->propertyType(), componentName, pointer);
    if (value.isNone()) return;
    try {
      property->SetValue(target, value);
    } catch (const std::exception& e) {
      Error(pointer, e.what());
    }
  }

  // Demands the exact count and numbers throughout, whole or fractional. Test this before F, whose
  // get throws on anything that is not a number.
  static bool Numbers(const json& value, size_t count) {
    if (!value.is_array() || value.size() != count) return false;
    for (const auto& n : value)
      if (!n.is_number()) return false;
    return true;
  }
  static float F(const json& value) { return value.get<float>(); }

  // JSON to a value of the property's type; an empty value (with the error logged) when it does not fit.
  Value Convert(const json& value, const TypeInfo& type, const std::string& pointer) {
    auto fail = [&](const std::string& expected) {
      Error(pointer, "expected " + expected + " for " + type.name());
      return Value();
    };
    // No error here: null is a legal way to say "no value", and the callers decide what that
    // means.
    if (value.is_null()) return Value();
    switch (type.kind()) {
      case TypeKind::Bool: return value.is_boolean() ? Value(type, value.get<bool>()) : fail("true or false");
      case TypeKind::Int:
      case TypeKind::Enum: {
        // An enum may be given by name or by number. A number falls through to the integer checks
        // below and is held to the type's range, not matched against its names.
        if (type.kind() == TypeKind::Enum && value.is_string()) {
          const int32_t* found = type.EnumValue(value.get<std::string>());
          if (!found) return fail("one of its names");
          return Value(type, static_cast<int64_t>(*found));
        }
        if (!value.is_number_integer()) return fail("an integer");
        // Has to precede the signed read: 18446744073709551615 would turn into -1 there and pass
        // the range check of a signed type.
        if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
          return fail("an integer in range");
        const auto n = value.get<int64_t>();
        // The maximum is unsigned, so n is cast only when positive; a cast -5 would become a huge
        // number and be refused. With a range of -128 to 127, -5 passes and 200 fails.
        if (n < type.minimum() || (n > 0 && static_cast<uint64_t>(n) > type.maximum()))
          return fail("an integer in range");
        return Value(type, n);
      }
      case TypeKind::UInt: {
        // Negative numbers are stopped before the unsigned read, which would wrap -1 to the
        // largest value. A number written as 3.0 is a float to the parser and is refused too.
        if (!value.is_number_integer() ||
            (value.is_number_integer() && !value.is_number_unsigned() && value.get<int64_t>() < 0))
          return fail("a non-negative integer");
        const auto n = value.get<uint64_t>();
        if (n > type.maximum()) return fail("an integer in range");
        return Value(type, n);
      }
      case TypeKind::Float: return value.is_number() ? Value(type, value.get<float>()) : fail("a number");
      case TypeKind::Double: return value.is_number() ? Value(type, value.get<double>()) : fail("a number");
      case TypeKind::Char: {
        // size counts UTF-8 bytes, so a single character outside ASCII takes two or more and is
        // refused.
        if (!value.is_string() || value.get<std::string>().size() != 1) return fail("a one-character text");
        return Value(type, static_cast<char16_t>(value.get<std::string>()[0]));
      }
      case TypeKind::String: return value.is_string() ? Value(type, value.get<std::string>()) : fail("a text");
      case TypeKind::Vector2:
        return Numbers(value, 2) ? Value(type, Vector2{F(value[0]), F(value[1])}) : fail("[x, y]");
      case TypeKind::Vector3:
        return Numbers(value, 3) ? Value(type, Vector3{F(value[0]), F(value[1]), F(value[2])}) : fail("[x, y, z]");
      case TypeKind::Vector4:
        return Numbers(value, 4) ? Value(type, Vector4{F(value[0]), F(value[1]), F(value[2]), F(value[3])})
                                 : fail("[x, y, z, w]");
      case TypeKind::Quaternion:
        // Three numbers are Euler angles and four are the raw components, stored as given without
        // being normalized.
        if (Numbers(value, 3)) return Value(type, Quaternion::Euler(F(value[0]), F(value[1]), F(value[2])));
        if (Numbers(value, 4)) return Value(type, Quaternion{F(value[0]), F(value[1]), F(value[2]), F(value[3])});
        return fail("Euler angles [x, y, z] or a quaternion [x, y, z, w]");
      case TypeKind::Color: {
        // Three numbers mean an opaque color: [1, 0.5, 0] gets alpha 1.
        if (Numbers(value, 3)) return Value(type, Color{F(value[0]), F(value[1]), F(value[2]), 1.0f});
        if (Numbers(value, 4)) return Value(type, Color{F(value[0]), F(value[1]), F(value[2]), F(value[3])});
        Color color;
        if (value.is_string() && ColorUtility::TryParseHtmlString(value.get<std::string>(), color))
          return Value(type, color);
        return fail("[r, g, b], [r, g, b, a] or \"#RRGGBB\"");
      }
      case TypeKind::Void:
      case TypeKind::Class:
      case TypeKind::List: break;
    }
    // Reached, for example, when a class property is given a number. Reference texts and inline
    // objects are dealt with before Convert is called.
    return fail("a reference by path");
  }

  std::string label_;
  std::vector<PendingReference> pending_;
  std::vector<PendingList> lists_;
  std::vector<PendingEvents> events_;
};

// `document` is assigned only when parsing succeeds, so after false it holds nothing from the
// text.
bool Parse(std::string_view text, const std::string& label, json& document) {
  try {
    document = json::parse(text);
    return true;
  } catch (const json::exception& e) {
    Debug::LogError("Content: " + label + ": not valid JSON: " + e.what());
    return false;
  }
}

}  // namespace

// False means that nothing was built, for lack of valid JSON or of an "objects" list. Errors in
// single fields still give true.
bool ContentLoader::BuildScene(std::string_view text, const std::string& label, std::vector<GameObject*>& roots) {
  json document;
  if (!Parse(text, label, document)) return false;
  Builder builder(label);
  if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array()) {
    builder.Error("", "a scene is an object with an \"objects\" list");
    return false;
  }
  for (const auto& [key, value] : document.items())
    if (key != "objects") builder.Error("/" + key, "unknown key");
  const json& objects = document["objects"];
  // Entries that are not objects are skipped, so positions can shift: if the second of three is
  // bad, "/objects/2" becomes the second new root.
  for (size_t i = 0; i < objects.size(); ++i)
    if (GameObject* root = builder.BuildObject(objects[i], "/objects/" + std::to_string(i))) roots.push_back(root);
  // `roots` is appended to and not cleared, so objects the caller already had in it are searched
  // too, and first.
  builder.ResolveReferences(roots);
  return true;
}

GameObject* ContentLoader::BuildTemplate(std::string_view text, const std::string& label) {
  json document;
  if (!Parse(text, label, document)) return nullptr;
  Builder builder(label);
  GameObject* root = builder.BuildObject(document, "");
  // The document is the root object itself, so paths inside a template begin with the root's own
  // name.
  if (root) builder.ResolveReferences({root});
  return root;
}

bool ContentLoader::BuildAsset(std::string_view text, const std::string& label, Object& asset) {
  json document;
  if (!Parse(text, label, document)) return false;
  Builder builder(label);
  if (!document.is_object()) {
    builder.Error("", "an asset is an object of its properties");
    return false;
  }
  builder.ApplyAsset(asset, document);
  // Still needed without roots: the asset's list properties are set only here.
  builder.ResolveReferences({});
  return true;
}

// Turns the exception ReadTextFile throws into a log line and false. The label is the file's path
// below the resource root.
bool ContentLoader::LoadAssetFile(const std::filesystem::path& file, Object& asset) {
  try {
    return BuildAsset(ReadTextFile(file), file.lexically_relative(Resources::root()).string(), asset);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Content: ") + e.what());
    return false;
  }
}

bool ContentLoader::LoadScene(std::string_view resourcePath, std::vector<GameObject*>& roots) {
  const std::filesystem::path file = Resources::Locate(resourcePath);
  // Locate gives an empty path both for a missing file and for a path that leaves the root.
  if (file.empty()) {
    Debug::LogError("Content: no " + std::string(resourcePath) + " in " + Resources::root().string());
    return false;
  }
  try {
    return BuildScene(ReadTextFile(file), file.lexically_relative(Resources::root()).string(), roots);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Content: ") + e.what());
    return false;
  }
}

// Builds a new object on every call; Resources::LoadTemplate is what keeps one per path.
GameObject* ContentLoader::LoadTemplateFile(const std::filesystem::path& file) {
  try {
    return BuildTemplate(ReadTextFile(file), file.lexically_relative(Resources::root()).string());
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Content: ") + e.what());
    return nullptr;
  }
}

}  // namespace engine
