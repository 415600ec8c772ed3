#include "platform/content/Resources.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "platform/content/ContentLoader.h"
#include "platform/core/GameObject.h"
#include "platform/services/Debug.h"

namespace engine {
namespace {

std::filesystem::path& Root() {
  static std::filesystem::path root = VANTREL_RESOURCES_DIR;
  return root;
}

// Built once per engine; the engine owns them, so a new engine builds them again.
std::unordered_map<std::string, Ref<GameObject>>& Templates() {
  static std::unordered_map<std::string, Ref<GameObject>> templates;
  return templates;
}

}  // namespace

const std::filesystem::path& Resources::root() { return Root(); }
void Resources::SetRoot(std::filesystem::path root) {
  Root() = std::move(root);
  Templates().clear();
}

std::filesystem::path Resources::Locate(std::string_view path) {
  const std::filesystem::path base = Root() / std::filesystem::path(path);
  for (const char* extension : {".json", ".txt", ""}) {
    std::filesystem::path candidate = base;
    candidate += extension;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  std::filesystem::path file = Locate(path);
  if (file.empty()) return std::nullopt;
  return ReadTextFile(file);
}

GameObject* Resources::LoadTemplate(std::string_view path) {
  auto& templates = Templates();
  auto found = templates.find(std::string(path));
  if (found != templates.end() && found->second) return found->second.get();
  std::filesystem::path file = Locate(path);
  if (file.empty()) {
    Debug::LogError("Resources: no template at " + std::string(path));
    return nullptr;
  }
  GameObject* object = ContentLoader::LoadTemplateFile(file);
  if (object) templates[std::string(path)] = object;
  return object;
}

void Resources::ResetStatics() {
  Root() = VANTREL_RESOURCES_DIR;
  Templates().clear();
}

std::string ReadTextFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return text.str();
}

}  // namespace engine
