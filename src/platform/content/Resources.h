#pragma once
// Content shipped with the program, addressed by path without extension ("Config", "scenes/Client").
// The root is the resources/ folder of the build unless a program or test points elsewhere.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

class Resources {
 public:
  static const std::filesystem::path& root();
  static void SetRoot(std::filesystem::path root);

  // The file for a resource path: <root>/<path>.json, then .txt, then the path as given; empty if none.
  static std::filesystem::path Locate(std::string_view path);

  // Text of a resource; nullopt when there is no such resource. Throws std::runtime_error when the file
  // exists but cannot be read.
  static std::optional<std::string> LoadText(std::string_view path);

  // A template by path ("templates/Crate"), built once and kept out of the world; null (with an error
  // line) when missing or malformed. Clone it with Instantiate.
  static GameObject* LoadTemplate(std::string_view path);

  static void ResetStatics();
};

// Reads a whole file; throws std::runtime_error naming the file when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& file);

}  // namespace engine
