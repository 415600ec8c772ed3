#pragma once
// A named object in a scene: tag, static flag, activation, a Transform and components in order.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/content/Scene.h"

namespace engine {

class Transform;
class TypeInfo;

class GameObject final : public Object {
 public:
  // A new object at the origin in the active scene, active, with only a Transform.
  static GameObject* Create(std::string name = "GameObject");
  // First object of that name that is active in the hierarchy, in any loaded scene.
  static GameObject* Find(const std::string& name);
  static GameObject* FindWithTag(const std::string& tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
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

  template <class T>
  T* AddComponent() {
    auto component = std::make_unique<T>();
    T* raw = component.get();
    AddComponent(std::move(component));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> component);
  // Creates a component through the reflection registry; null for abstract types.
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
  Component* GetComponent(const TypeInfo& type) const;

  // Components in their fixed order; the Transform is always first.
  size_t componentCount() const { return components_.size(); }
  Component* componentAt(size_t index) const { return components_[index].get(); }
  // Position of the component in this object's list, or -1.
  int IndexOf(const Component* component) const;

 private:
  friend class Engine;
  friend class Transform;
  explicit GameObject(std::string name);

  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object joins the world
  bool inWorld_ = false;            // templates and objects under construction are not
  Scene scene_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  size_t worldSlot_ = 0;  // index in the engine's object list
};

}  // namespace engine

#include "platform/core/Transform.h"

template <class T>
T* engine::GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && inWorld_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children())
    if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> engine::GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  transform_->VisitDepthFirst([&](Transform* t) {
    GameObject* go = t->gameObject();
    if (!includeInactive && go->inWorld_ && !go->activeInHierarchy_) return false;
    for (const auto& c : go->components_)
      if (auto* typed = dynamic_cast<T*>(c.get())) found.push_back(typed);
    return true;
  });
  return found;
}

template <class T>
T* engine::GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent())
    if (auto* found = t->gameObject()->GetComponent<T>()) return found;
  return nullptr;
}
