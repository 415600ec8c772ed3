/*
 * Empties the list of created objects, either destroying them first or merely forgetting them.
 */
#include "replication/SpawnRoot.h"

void SpawnRoot::DestroyAll() {
  for (const auto& created : allCreatedObjects)
    if (created) engine::Object::Destroy(created.get());
  allCreatedObjects.clear();
}

void SpawnRoot::ResetStatics() {
  root = nullptr;
  allCreatedObjects.clear();
}
