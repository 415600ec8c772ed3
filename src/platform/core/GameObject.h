#pragma once
// A named object in a scene: tag, static flag, layer, activation, a Transform and components in order.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/Scene.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {

class Transform;
class TypeInfo;

class GameObject final : public Object {
  VANTREL_TYPE(GameObject, Object)

 public:
  // A new object at the origin in the active scene, active, with only a Transform.
  static GameObject* Create(std::string name = "New Game Object");
  // First object of that name that is active in the hierarchy, in any loaded scene; a name with '/'
  // is a path from a root object.
  static GameObject* Find(const std::string& name);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

  ~GameObject() override;

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  bool isStatic = false;
  int layer = 0;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform* transform() const { return transform_; }
  Scene scene() const { return scene_; }
  // Objects under construction (templates, content being loaded) are not in the world: no hooks run.
  bool isInWorld() const { return inWorld_; }

  template <class T>
  T* AddComponent() {
    auto component = std::make_unique<T>();
    T* raw = component.get();
    AddComponent(std::move(component));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> component);
  // Creates a component through the reflection registry; null for types without a factory.
  Component* AddComponent(const TypeInfo& type);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    return found;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  // By type or derived type.
  Component* GetComponent(const TypeInfo& type) const;
  // By type name, exact (the type itself or a base named so).
  Component* GetComponent(std::string_view typeName) const;

  // Components in their fixed order; the Transform is always first.
  size_t componentCount() const { return components_.size(); }
  Component* componentAt(size_t index) const { return components_[index].get(); }
  // Position of the component in this object's list, or -1.
  int IndexOf(const Component* component) const;

  // The parent's object, or null for a root.
  GameObject* parentObject() const;
  // This object and its descendants, parents first; inactive subtrees are skipped unless asked for. The
  // visitor returns false to stop descending below an object.
  void VisitHierarchy(bool includeInactive, const std::function<bool(GameObject*)>& visit) const;

 private:
  friend class Engine;
  friend class Transform;
  explicit GameObject(std::string name);

  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object joins the world
  bool inWorld_ = false;
  Scene scene_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  size_t worldSlot_ = 0;  // index in the engine's object list
};

}  // namespace engine

template <class T>
T* engine::Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

template <class T>
T* engine::GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  VisitHierarchy(includeInactive, [&](GameObject* go) {
    if (!found) found = go->GetComponent<T>();
    return !found;
  });
  return found;
}

template <class T>
std::vector<T*> engine::GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  VisitHierarchy(includeInactive, [&](GameObject* go) {
    for (const auto& c : go->components_)
      if (auto* typed = dynamic_cast<T*>(c.get())) found.push_back(typed);
    return true;
  });
  return found;
}

template <class T>
T* engine::GameObject::GetComponentInParent() const {
  for (const GameObject* go = this; go; go = go->parentObject())
    if (auto* found = go->GetComponent<T>()) return found;
  return nullptr;
}

#include "platform/core/Transform.h"
