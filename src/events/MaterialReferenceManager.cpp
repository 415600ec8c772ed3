/*
 * Converts between a material's name and its one-byte position in the scene's list. Both
 * directions need a live manager and throw without one, but an unknown name only gives NotFound.
 */
#include "events/MaterialReferenceManager.h"

#include <algorithm>
#include <string>

#include "events/ReferenceList.h"
#include "platform/reflection/TypeBuilder.h"
#include "platform/services/Debug.h"

namespace VantrelSync {

VANTREL_REFLECT(MaterialReferenceManager) { type.Field("materials", &MaterialReferenceManager::materials); }

uint8_t MaterialReferenceManager::GetMaterialId(std::string_view name) {
  const auto& list = ReferenceList::Require(instance, "MaterialReferenceManager")->materials;
  // An entry at 255 or later would be read back as "none".
  const size_t nameable = std::min<size_t>(list.size(), NotFound);
  // With 300 entries the scan ends after index 254, so a name held only by a later entry counts as
  // not found.
  for (size_t i = 0; i < nameable; ++i)
    if (list[i] && list[i]->name() == name) return static_cast<uint8_t>(i);
  engine::Debug::LogError("MaterialReferenceManager.GetMaterialId " + std::string(name) + " not found!");
  return NotFound;
}

engine::Material* MaterialReferenceManager::GetMaterial(uint8_t id) {
  const auto& list = ReferenceList::Require(instance, "MaterialReferenceManager")->materials;
  return ReferenceList::At(list, id, "MaterialReferenceManager.GetMaterial").get();
}

}  // namespace VantrelSync
