#pragma once
// Every described type by name, so content files and tools can name component types.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/reflection/TypeInfo.h"

namespace engine {

class TypeRegistry {
 public:
  // Takes ownership; types live for the whole process.
  static const TypeInfo& Add(std::unique_ptr<TypeInfo> type);
  static const TypeInfo* Find(std::string_view name);
  static std::vector<const TypeInfo*> All();
};

// Makes the engine's own types known by name (a static library drops unreferenced registrations, so the
// list is explicit). The game library has its own list.
void RegisterPlatformTypes();

}  // namespace engine
