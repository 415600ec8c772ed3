#pragma once
// Content shipped with the program, addressed by path without extension ("Config", "scenes/Client").
// The root is the resources/ folder of the build unless a program or test points elsewhere.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class AudioClip;
class GameObject;
class Material;
class Texture2D;

class Resources {
 public:
  static const std::filesystem::path& root();
  static void SetRoot(std::filesystem::path root);

  // The file for a resource path: <root>/<path>.json, then .txt, then the path as given; empty if none.
  // Paths come from content, so one that could leave the root (absolute, or with a ".." part) finds
  // nothing.
  static std::filesystem::path Locate(std::string_view path);
  static bool IsInsideRoot(std::string_view path);

  // Text of a resource; nullopt when there is no such resource. Throws std::runtime_error when the file
  // exists but cannot be read.
  static std::optional<std::string> LoadText(std::string_view path);

  // A template by path ("templates/Crate"), or by bare name ("Crate") from the templates folder, built
  // once and kept out of the world; null (with an error line) when missing or malformed. Clone it with
  // Instantiate.
  static GameObject* LoadTemplate(std::string_view path);
  static constexpr std::string_view TemplatesFolder = "templates";

  // Assets by path ("materials/Stone", "clips/Door"), each a JSON document of the asset's properties
  // (docs/content.md), built once and shared; null (with an error line) when missing or malformed. A
  // document without "name" names the asset after the file.
  static Material* LoadMaterial(std::string_view path);
  static AudioClip* LoadAudioClip(std::string_view path);

  // A picture by path ("textures/LocalRegion") or by bare name ("LocalRegion") from the textures folder:
  // the PNG file <path>.png, read once and shared. Null (with an error line) when missing or not a
  // picture. Nothing is drawn, so the texture keeps the picture's name and size only.
  static Texture2D* LoadTexture(std::string_view path);
  static constexpr std::string_view TexturesFolder = "textures";

  static void ResetStatics();
};

// Reads a whole file; throws std::runtime_error naming the file when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& file);

}  // namespace engine
