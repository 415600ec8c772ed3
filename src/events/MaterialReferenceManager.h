#pragma once
// The scene's material list: a material event names its material by position in this list. Ids are one
// byte and 255 means none, so only the first 255 entries can be named.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/components/Material.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace VantrelSync {

class MaterialReferenceManager : public engine::MonoBehaviour {
  VANTREL_TYPE(MaterialReferenceManager, engine::MonoBehaviour)

 public:
  static constexpr uint8_t NotFound = 255;

  static inline engine::Ref<MaterialReferenceManager> instance;

  // Set in the scene content; an entry may be empty.
  std::vector<std::shared_ptr<engine::Material>> materials;

  void Awake() override { instance = this; }

  // Position of the first material with that name among ids 0 to 254; NotFound with an error line when
  // none has it. Throws std::runtime_error without a manager.
  static uint8_t GetMaterialId(std::string_view name);
  // The material at `id` (may be null for an empty entry). Throws std::out_of_range past the list and
  // std::runtime_error without a manager.
  static engine::Material* GetMaterial(uint8_t id);

  static void ResetStatics() { instance = nullptr; }
};

}  // namespace VantrelSync
