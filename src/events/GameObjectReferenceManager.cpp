/*
 * Translates a template's name into its position in the scene list, and a position back into the
 * object, through the static instance that Awake sets. Lookup by name returns NotFound on failure,
 * while lookup by position throws.
 */
#include "events/GameObjectReferenceManager.h"

#include <string>

#include "events/ReferenceList.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

namespace VantrelSync {

VANTREL_REFLECT(GameObjectReferenceManager) { type.Field("gameObjects", &GameObjectReferenceManager::gameObjects); }

void GameObjectReferenceManager::Awake() {
  instance = this;
  for (const auto& entry : gameObjects)
    if (entry) entry->SetActive(false);
}

int16_t GameObjectReferenceManager::GetGameObjectId(std::string_view name) {
  const GameObjectReferenceManager* manager = instance.get();
  if (!manager) return NotFound;
  const auto& templates = manager->gameObjects;
  // An empty entry is skipped but keeps its position: in a list of one empty entry followed by
  // "A", the name "A" gives 1, the index GetGameObject expects. Of two equal names the earlier
  // wins.
  for (size_t i = 0; i < templates.size(); ++i)
    if (templates[i] && templates[i]->name() == name) return static_cast<int16_t>(i);
  engine::Debug::LogError("GameObjectReferenceManager.GetGameObjectId " + std::string(name) + " not found!");
  return NotFound;
}

engine::GameObject* GameObjectReferenceManager::GetGameObject(int16_t id) {
  const auto& templates = ReferenceList::Require(instance, "GameObjectReferenceManager")->gameObjects;
  return ReferenceList::At(templates, id, "GameObjectReferenceManager.GetGameObject").get();
}

}  // namespace VantrelSync
