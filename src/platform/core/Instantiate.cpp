/*
 * Clones an object tree in two passes and then adds it to the world. The first pass builds objects
 * and components and records in a map which clone stands for which original. The second copies the
 * values and uses the map to turn references to originals inside the tree into references to their
 * clones; references to anything outside stay as they are. The clone is then named and placed, and
 * joins the world last.
 */
#include "platform/core/Instantiate.h"

#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/reflection/PersistentCall.h"
#include "platform/reflection/TypeInfo.h"
#include "platform/services/Debug.h"

namespace engine {
namespace {

using CloneMap = std::unordered_map<const Reflected*, Reflected*>;

// Builds the parent before its children and keeps their order. The clone stays out of the world
// throughout, so no hooks run on a half-built tree.
GameObject* CloneTree(Engine& engine, const GameObject* original, CloneMap& map) {
  GameObject* clone = engine.NewObject(original->name());
  map[original] = clone;
  clone->SetTag(original->tag());
  clone->isStatic = original->isStatic;
  clone->layer = original->layer;
  clone->SetActive(original->activeSelf());  // out of the world: just the flag
  Transform* from = original->transform();
  Transform* to = clone->transform();
  map[from] = to;
  to->SetLocalPosition(from->localPosition());
  to->SetLocalRotation(from->localRotation());
  to->SetLocalScale(from->localScale());
  // Starts at 1 because index 0 is the Transform, which NewObject has already made and whose pose
  // is copied above.
  for (size_t i = 1; i < original->componentCount(); ++i) {
    const Component* component = original->componentAt(i);
    auto copy = component->GetType().Create();
    // A component that cannot be created gets no map entry, which is how CopyValues knows to pass
    // over it.
    if (!copy) {
      Debug::LogError("Instantiate: cannot create a " + component->GetType().name() + " on " + original->name());
      continue;
    }
    Component* added = clone->AddComponent(std::move(copy));
    map[component] = added;
  }
  for (Transform* child : from->children()) {
    GameObject* childClone = CloneTree(engine, child->gameObject(), map);
    // Passing false keeps the local pose just copied instead of recomputing it from the world
    // pose.
    childClone->transform()->SetParent(to, false);
  }
  return clone;
}

// A list of references to objects or components of the cloned tree points into the clone.
void RedirectListElements(const PropertyInfo& property, Component* target, const CloneMap& map) {
  const TypeInfo* element = property.propertyType().elementType();
  if (!element || element->kind() != TypeKind::Class) return;
  const size_t count = property.GetCount(target);
  std::vector<Value> elements;
  elements.reserve(count);
  // Elements keep their index: with A inside the tree and B outside, the list {A, null, B} becomes
  // {clone of A, null, B}. A list without references into the tree is not written back.
  bool redirected = false;
  for (size_t i = 0; i < count; ++i) {
    Value value = property.GetElement(target, i);
    if (const auto* object = value.get<Reflected*>(); object && *object) {
      if (auto inside = map.find(*object); inside != map.end()) {
        value = Value(inside->second->GetType(), inside->second);
        redirected = true;
      }
    }
    elements.push_back(std::move(value));
  }
  if (redirected) property.SetElements(target, elements);
}

// Handlers bound to the clone's events that name objects of the cloned tree point into the clone.
void RedirectPersistentCalls(Component* target, const CloneMap& map) {
  const auto inside = [&map](Ref<Object>& reference) {
    if (Object* object = reference.get())
      if (auto found = map.find(object); found != map.end()) reference = static_cast<Object*>(found->second);
  };
  for (const EventInfo* event : target->GetType().events()) {
    for (PersistentCall& call : event->PersistentCalls(target)) {
      inside(call.target);
      inside(call.object);
    }
  }
}

// Values are copied once every component exists, so references inside the hierarchy can be redirected.
void CopyValues(const GameObject* original, const CloneMap& map) {
  auto* clone = static_cast<GameObject*>(map.at(original));
  for (size_t i = 1; i < original->componentCount(); ++i) {
    const Component* component = original->componentAt(i);
    auto found = map.find(component);
    if (found == map.end()) continue;
    auto* target = static_cast<Component*>(found->second);
    try {
      // After this step references in the clone may still name objects of the original tree, so
      // the redirection has to follow it.
      component->CopyTo(*target);
      RedirectPersistentCalls(target, map);
      for (const PropertyInfo* property : target->GetType().properties()) {
        if (property->isStatic()) continue;
        if (property->isList()) {
          RedirectListElements(*property, target, map);
          continue;
        }
        if (property->propertyType().kind() != TypeKind::Class || !property->canWrite() || !property->canRead())
          continue;
        const Value value = property->GetValue(target);
        const auto* object = value.get<Reflected*>();
        if (!object || !*object) continue;
        auto inside = map.find(*object);
        if (inside != map.end()) property->SetValue(target, Value(inside->second->GetType(), inside->second));
      }
    } catch (const std::exception& e) {
      // A failure ends the work on this component only; the loop goes on with the next one, and
      // the clone is still completed.
      Debug::LogError("Instantiate: copying " + component->GetType().name() + " of " + clone->name() + ": " + e.what());
    }
  }
  for (Transform* child : original->transform()->children()) CopyValues(child->gameObject(), map);
}

// Clones, places and only then adds to the world, so Awake and OnEnable see the final pose.
template <class Place>
GameObject* CloneInto(const GameObject* original, Transform* parent, Place&& place) {
  if (!original) return nullptr;
  Engine& engine = Engine::current();
  CloneMap map;
  GameObject* clone = CloneTree(engine, original, map);
  CopyValues(original, map);
  clone->SetName(original->name() + "(Clone)");
  place(clone);
  // The clone joins its parent's scene; without a parent, or under one that is itself outside the
  // world, it goes to the active scene.
  const Scene scene =
      parent && parent->gameObject()->isInWorld() ? parent->gameObject()->scene() : engine.activeScene();
  engine.AddToWorld(clone, scene);
  return clone;
}

}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
  return CloneInto(original, parent, [&](GameObject* clone) {
    if (!parent) return;
    if (worldPositionStays) {
      // The clone is still a root carrying the original's local pose. If the original sits at
      // local x 1 under a parent at x 5, with no rotation or scaling, the clone stands at world x
      // 1 and must move to 6 before SetParent can preserve that position.
      clone->transform()->SetPosition(original->transform()->position());
      clone->transform()->SetRotation(original->transform()->rotation());
    }
    clone->transform()->SetParent(parent, worldPositionStays);
  });
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  return CloneInto(original, parent, [&](GameObject* clone) {
    // Parent first, then pose: attaching with false keeps local values, so a world pose set
    // earlier would shift with the parent.
    if (parent) clone->transform()->SetParent(parent, false);
    clone->transform()->SetPositionAndRotation(position, rotation);
  });
}

}  // namespace engine
