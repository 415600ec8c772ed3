#pragma once
// The object under which created templates are placed, and everything created there. Name paths stop
// below this root, so a created object's path is the same on the client as on the server.

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

class SpawnRoot {
 public:
  // The client core's own object, set when its first instance starts; none before.
  static inline engine::Ref<engine::GameObject> root;
  // Every object created under the root, in creation order.
  static inline std::vector<engine::Ref<engine::GameObject>> allCreatedObjects;

  // Destroys every created object still alive and empties the list.
  static void DestroyAll();

  static void ResetStatics();
};
