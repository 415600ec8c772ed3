#pragma once
// Builds objects from the JSON content format (scenes and templates, see docs/content.md). Objects are
// built out of the world; the caller adds them. Field values, and the handlers bound to a component's
// events, go through the reflection registry, so a component's members are named once. A bad field or
// binding is reported with the file and its JSON path and skipped; a document that is not valid JSON
// builds nothing.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Object;

class ContentLoader {
 public:
  // A scene by resource path ("scenes/Client"); false when missing or unreadable (error logged).
  static bool LoadScene(std::string_view resourcePath, std::vector<GameObject*>& roots);
  // A template file: one object document. Null on failure (error logged).
  static GameObject* LoadTemplateFile(const std::filesystem::path& file);

  // From text; `label` names the source in error lines. A scene document is {"objects": [...]}, a
  // template document is one object.
  static bool BuildScene(std::string_view text, const std::string& label, std::vector<GameObject*>& roots);
  static GameObject* BuildTemplate(std::string_view text, const std::string& label);
  // An asset document: "name" and the asset's reflected properties, set on `asset`. False (error logged)
  // when the text is not a JSON object; bad fields are reported and skipped as elsewhere.
  static bool BuildAsset(std::string_view text, const std::string& label, Object& asset);
  static bool LoadAssetFile(const std::filesystem::path& file, Object& asset);
};

}  // namespace engine
