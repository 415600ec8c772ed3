/*
 * Finds files below one resource root and hands out the templates, materials, audio clips and
 * textures loaded from them. A loader looks in its cache first, then finds the file and builds the
 * result; template and asset documents go through ContentLoader, which calls back in here for the
 * "@" paths they contain. The root and both caches are shared statics, and cache keys are relative
 * to the root, so whatever changes the root also has to clear the caches.
 */
#include "platform/content/Resources.h"

#include <stb_image.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "platform/components/AudioClip.h"
#include "platform/components/Material.h"
#include "platform/components/Texture.h"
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

// Shared with whatever holds them; the cache only keeps each one from being built twice.
std::unordered_map<std::string, std::shared_ptr<Asset>>& Assets() {
  static std::unordered_map<std::string, std::shared_ptr<Asset>> assets;
  return assets;
}

template <class T>
T* LoadAsset(std::string_view path, const char* kind, std::shared_ptr<T> (*make)()) {
  // The kind is part of the key, as in "material:a/b". One path can thus be loaded as two kinds,
  // and the static_cast below is right as long as a kind is used with a single T.
  const std::string key = std::string(kind) + ":" + std::string(path);
  auto& assets = Assets();
  if (auto found = assets.find(key); found != assets.end()) return static_cast<T*>(found->second.get());
  const std::filesystem::path file = Resources::Locate(path);
  if (file.empty()) {
    Debug::LogError("Resources: no " + std::string(kind) + " at " + std::string(path));
    return nullptr;
  }
  std::shared_ptr<T> asset = make();
  // The file's stem is the default name, "Red" for "Red.json". It is set before loading so that a
  // "name" in the document replaces it. Only a loaded asset is cached, so a failed one is tried
  // again on the next call.
  asset->SetName(file.stem().string());
  if (!ContentLoader::LoadAssetFile(file, *asset)) return nullptr;
  assets[key] = asset;
  return asset.get();
}

}  // namespace

const std::filesystem::path& Resources::root() { return Root(); }
void Resources::SetRoot(std::filesystem::path root) {
  Root() = std::move(root);
  Templates().clear();
  Assets().clear();
}

// Judges the text alone, without touching the disk: an empty path, one with a root, or one with
// any ".." part is refused, even "a/../b".
bool Resources::IsInsideRoot(std::string_view path) {
  const std::filesystem::path relative(path);
  if (relative.empty() || relative.has_root_path()) return false;
  for (const auto& part : relative)
    if (part == "..") return false;
  return true;
}

std::filesystem::path Resources::Locate(std::string_view path) {
  if (!IsInsideRoot(path)) return {};
  const std::filesystem::path base = Root() / std::filesystem::path(path);
  for (const char* extension : {".json", ".txt", ""}) {
    std::filesystem::path candidate = base;
    // Appends and does not replace, so "maps/v1.2" becomes "maps/v1.2.json". The empty extension
    // comes last and finds paths that already carry theirs.
    candidate += extension;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  std::filesystem::path file = Locate(path);
  if (file.empty()) return std::nullopt;
  // Throws if the file exists but cannot be read; only a missing one gives nullopt.
  return ReadTextFile(file);
}

GameObject* Resources::LoadTemplate(std::string_view path) {
  // A bare name is a template of the templates folder, so events that name a template ("Ball") find it
  // before any scene with a template list has loaded.
  std::string key(path);
  if (key.find('/') == std::string::npos && Locate(key).empty()) key = std::string(TemplatesFolder) + "/" + key;
  auto& templates = Templates();
  auto found = templates.find(key);
  // The Ref tests false once its object is gone; the template is then built again and the entry
  // overwritten.
  if (found != templates.end() && found->second) return found->second.get();
  std::filesystem::path file = Locate(key);
  if (file.empty()) {
    Debug::LogError("Resources: no template at " + std::string(path));
    return nullptr;
  }
  GameObject* object = ContentLoader::LoadTemplateFile(file);
  // Looks the key up afresh, because loading may have cached nested templates and a rehash would
  // invalidate `found`.
  if (object) templates[key] = object;
  return object;
}

Material* Resources::LoadMaterial(std::string_view path) {
  return LoadAsset<Material>(path, "material", [] { return Material::Create(); });
}

AudioClip* Resources::LoadAudioClip(std::string_view path) {
  return LoadAsset<AudioClip>(path, "audio clip", [] { return AudioClip::Create("", 0); });
}

Texture2D* Resources::LoadTexture(std::string_view path) {
  std::string resource(path);
  if (resource.find('/') == std::string::npos) resource = std::string(TexturesFolder) + "/" + resource;
  const std::string key = "texture:" + resource;
  auto& assets = Assets();
  if (auto found = assets.find(key); found != assets.end()) return static_cast<Texture2D*>(found->second.get());
  std::error_code error;
  // The extension is always added, so callers leave it out: "a/b.png" would look for
  // "a/b.png.png".
  const std::filesystem::path file = Root() / (resource + ".png");
  if (!IsInsideRoot(resource) || !std::filesystem::is_regular_file(file, error)) {
    Debug::LogError("Resources: no texture at " + std::string(path));
    return nullptr;
  }
  std::string bytes;
  try {
    bytes = ReadTextFile(file);
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Resources: ") + e.what());
    return nullptr;
  }
  int width = 0, height = 0, channels = 0;
  // stb_image takes the length as an int, so larger files are refused before the cast. It reads
  // just the size from the header and decodes no pixels.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
      !stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                             &height, &channels)) {
    Debug::LogError("Resources: " + file.string() + " is not a picture");
    return nullptr;
  }
  std::shared_ptr<Texture2D> texture = Texture2D::Create(file.stem().string(), width, height);
  assets[key] = texture;
  return texture.get();
}

void Resources::ResetStatics() {
  Root() = VANTREL_RESOURCES_DIR;
  Templates().clear();
  Assets().clear();
}

std::string ReadTextFile(const std::filesystem::path& file) {
  // Binary mode keeps the bytes unchanged, which LoadTexture needs for its PNG data. An empty file
  // gives an empty string, not an exception.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + file.string());
  return text.str();
}

}  // namespace engine
