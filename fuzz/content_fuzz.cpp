// Content documents come from files anyone can edit: any bytes must give objects or error lines,
// never a crash. Each input is tried as a scene and as a template.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/content/ContentLoader.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/services/Debug.h"
#include "platform/services/LogCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::LogCapture quiet;
  static engine::Engine engine(std::make_unique<engine::ManualClock>());
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<engine::GameObject*> roots;
  engine::ContentLoader::BuildScene(text, "fuzz.json", roots);
  for (engine::GameObject* root : roots) engine::Object::DestroyImmediate(root);
  if (engine::GameObject* root = engine::ContentLoader::BuildTemplate(text, "fuzz.json"))
    engine::Object::DestroyImmediate(root);
  quiet.Clear();
  return 0;
}
