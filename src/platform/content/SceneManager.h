#pragma once
// Loading and unloading scenes by name. Scene files are resources under "scenes/"; a load requested in
// one frame completes at the start of a later frame, which then tells the sceneLoaded listeners.

#include <memory>
#include <string>

#include "platform/content/Scene.h"
#include "platform/core/Event.h"

namespace engine {

class SceneManager {
 public:
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the scene's objects in a later frame; null when the scene is not loaded.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);

  static Scene GetActiveScene();
  static bool SetActiveScene(Scene scene);
  static Scene GetSceneByName(const std::string& name);
  static int sceneCount();
  static Scene GetSceneAt(int index);

  static Event<Scene, LoadSceneMode>& sceneLoaded();
  static Event<Scene>& sceneUnloaded();
};

}  // namespace engine
