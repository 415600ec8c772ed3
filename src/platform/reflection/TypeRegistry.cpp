/*
 * Holds the process-wide list of type descriptions: Add stores and indexes, Find searches by name,
 * and All lists in order of adding. Nothing here locks.
 */
#include "platform/reflection/TypeRegistry.h"

#include <map>
#include <string>

namespace engine {
namespace {

struct Registry {
  std::vector<std::unique_ptr<TypeInfo>> types;
  // The transparent comparator lets Find search with a string_view without building a string.
  std::map<std::string, const TypeInfo*, std::less<>> byName;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

const TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> type) {
  Registry& registry = TheRegistry();
  const TypeInfo& added = *type;
  // emplace keeps the first entry for a repeated name; the later type is still stored and listed
  // by All.
  registry.byName.emplace(added.name(), &added);
  registry.types.push_back(std::move(type));
  return added;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
  const Registry& registry = TheRegistry();
  auto found = registry.byName.find(name);
  return found == registry.byName.end() ? nullptr : found->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> all;
  for (const auto& t : TheRegistry().types) all.push_back(t.get());
  return all;
}

}  // namespace engine
