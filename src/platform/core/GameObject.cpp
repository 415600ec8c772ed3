/*
 * Creates and finds game objects, holds their components and walks their hierarchies. The engine
 * owns the objects, so the static lookups scan its list in creation order and skip objects that
 * are inactive in the hierarchy or awaiting destruction. Activation and newly added components are
 * passed on to the engine when one exists; without it only the object's own state changes.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/reflection/TypeBuilder.h"

namespace engine {
namespace {

// Tests for null first because the engine's list may hold empty slots until the end of the frame.
bool Listed(const GameObject* object) { return object && object->isInWorld() && !object->IsDestroyPending(); }

}  // namespace

GameObject::GameObject(std::string name) : Object(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
  Engine& engine = Engine::current();
  GameObject* object = engine.NewObject(std::move(name));
  engine.AddToWorld(object, engine.activeScene());
  return object;
}

GameObject* GameObject::Find(const std::string& name) {
  const auto slash = name.find('/');
  for (const auto& object : Engine::current().objects()) {
    if (!Listed(object.get()) || !object->activeInHierarchy()) continue;
    if (slash == std::string::npos) {
      if (object->name() == name) return object.get();
      continue;
    }
    // A path names a root object and then children.
    const size_t start = name[0] == '/' ? 1 : 0;
    // For "/Root/Arm/Hand" start is 1 and firstEnd is 5, so the root must be named "Root" and
    // "Arm/Hand" is looked up from its transform.
    const size_t firstEnd = name.find('/', start);
    if (object->transform()->parent() || object->name() != name.substr(start, firstEnd - start)) continue;
    if (Transform* found = object->transform()->Find(name.substr(firstEnd + 1)))
      if (found->gameObject()->activeInHierarchy()) return found->gameObject();
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& tag) {
  for (const auto& object : Engine::current().objects())
    if (Listed(object.get()) && object->activeInHierarchy() && object->tag_ == tag) return object.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
  std::vector<GameObject*> found;
  for (const auto& object : Engine::current().objects())
    if (Listed(object.get()) && object->activeInHierarchy() && object->tag_ == tag) found.push_back(object.get());
  return found;
}

void GameObject::SetActive(bool active) {
  if (Engine::exists())
    Engine::current().SetActive(this, active);
  else
    activeSelf_ = active;
}

// Takes ownership; the returned pointer is only borrowed. The owner is set and the component
// listed before the engine is told, so code run from ComponentAdded can already reach the object
// and its other components.
Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) return nullptr;
  Component* raw = component.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  if (Engine::exists()) Engine::current().ComponentAdded(raw);
  return raw;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  auto component = type.Create();
  return component ? AddComponent(std::move(component)) : nullptr;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (c->GetType().IsSubclassOf(type)) return c.get();
  return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  for (const auto& c : components_)
    for (const TypeInfo* t = &c->GetType(); t; t = t->base())
      if (t->name() == typeName) return c.get();
  return nullptr;
}

int GameObject::IndexOf(const Component* component) const {
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i].get() == component) return static_cast<int>(i);
  return -1;
}

GameObject* GameObject::parentObject() const {
  Transform* parent = transform_->parent();
  return parent ? parent->gameObject() : nullptr;
}

void GameObject::VisitHierarchy(bool includeInactive, const std::function<bool(GameObject*)>& visit) const {
  transform_->VisitDepthFirst([&](Transform* t) {
    GameObject* go = t->gameObject();
    // Outside the world activeInHierarchy_ is false even for an active object, so the test applies
    // only to objects in the world; otherwise a search through a template would find nothing.
    // Returning false skips the whole subtree.
    if (!includeInactive && go->inWorld_ && !go->activeInHierarchy_) return false;
    return visit(go);
  });
}

VANTREL_REFLECT(GameObject) {
  type.Property("transform", &GameObject::transform);
  type.Property("activeSelf", &GameObject::activeSelf);
  type.Property("activeInHierarchy", &GameObject::activeInHierarchy);
  type.Field("isStatic", &GameObject::isStatic);
  type.Field("layer", &GameObject::layer);
  type.Property("tag", &GameObject::tag, &GameObject::SetTag);
  type.Method("SetActive", &GameObject::SetActive);
  type.Method("CompareTag", &GameObject::CompareTag);
}

}  // namespace engine
