#pragma once
// Cloning objects and templates. The clone keeps every component in the same order with the values of
// their public fields; references between objects of the cloned hierarchy point into the clone. The
// clone's root is named after the original with the engine's "(Clone)" suffix.

#include "platform/core/GameObject.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace engine {

// Under `parent` with the original's local pose (or keeping its world pose when worldPositionStays).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Clones the component's object and returns the matching component of the clone.
template <class T>
T* Instantiate(const T* original, Transform* parent = nullptr) {
  if (!original) return nullptr;
  const GameObject* source = original->gameObject();
  GameObject* clone = Instantiate(source, parent);
  if (!clone) return nullptr;
  return static_cast<T*>(clone->componentAt(static_cast<size_t>(source->IndexOf(original))));
}

}  // namespace engine
