#pragma once
// The scene's template list: template events name a template by position in this list (or by name
// through it). Templates placed in the scene are switched off when the manager is created, so they
// never show.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace VantrelSync {

class GameObjectReferenceManager : public engine::MonoBehaviour {
  VANTREL_TYPE(GameObjectReferenceManager, engine::MonoBehaviour)

 public:
  static constexpr int16_t NotFound = -1;

  static inline engine::Ref<GameObjectReferenceManager> instance;

  // Set in the scene content: objects of the scene or templates by resource path.
  std::vector<engine::Ref<engine::GameObject>> gameObjects;

  // Becomes the instance and deactivates every template.
  void Awake() override;

  // NotFound without a message when there is no manager; else the position of the first template with
  // that name, or NotFound with an error line.
  static int16_t GetGameObjectId(std::string_view name);
  // Throws std::out_of_range past the list and std::runtime_error without a manager.
  static engine::GameObject* GetGameObject(int16_t id);

  static void ResetStatics() { instance = nullptr; }
};

}  // namespace VantrelSync
